#pragma once
// The expander page's "Rotor 3D" tab: the design's rotor in the interactive
// 3-D view, its caption, and the PNG, STL and STEP exports, with a message
// line when an export could not be written.
#include "TurbineDesign/TurbineRecords.hpp"

#include <QString>
#include <QWidget>

class QLabel;
class RotorModelView;

class RotorTab : public QWidget {
    Q_OBJECT
public:
    explicit RotorTab(const TurbineDesign& design, QWidget* parent = nullptr);

    // Shows another design; the view angles and zoom are kept.
    void setDesign(const TurbineDesign& design);

    // Changes whenever the kind, speed, power or reference diameter changes.
    static QString key(const TurbineDesign& design);
    static QString caption(const TurbineDesign& design);

    RotorModelView* view() const { return m_view; }
    QString message() const;

private:
    void showOutcome(const std::optional<QString>& failure);

    TurbineDesign m_design;
    RotorModelView* m_view = nullptr;
    QLabel* m_message = nullptr;
};
