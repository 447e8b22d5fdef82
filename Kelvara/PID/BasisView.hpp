#pragma once
// The Basis tab of the P&ID page: five plant design options in fixed
// engineering units (m, °C, %, K, min) and the design-basis statements of
// the current plant. A committed value is stored at once in the cycle
// model's plant options, which rebuilds the plant and the P&ID; values
// below a row's lower limit are raised to it silently.
#include "PlantDesign/PlantOptions.hpp"

#include <QScrollArea>

#include <array>
#include <string>
#include <vector>

class CycleModel;
class NumberRow;
class QLabel;
class QVBoxLayout;

class BasisView : public QScrollArea {
    Q_OBJECT
public:
    // One edited option: what the row shows for the stored field and what
    // a typed value v stores.
    struct Option {
        const char* label;
        const char* unit;
        double (*shown)(const PlantOptions&);
        void (*store)(PlantOptions&, double v);
    };
    static const std::array<Option, 5>& options();

    BasisView(CycleModel& model, QWidget* parent = nullptr);

    // Shows the stored options again and the given statements.
    void setBasis(const std::vector<std::string>& basis);

    const std::vector<NumberRow*>& rows() const { return m_rows; }
    // The statement texts shown, in order.
    QStringList statements() const;

private:
    void refreshRows();

    CycleModel& m_model;
    std::vector<NumberRow*> m_rows;
    QVBoxLayout* m_statements = nullptr;
    std::vector<QLabel*> m_statementTexts;
};
