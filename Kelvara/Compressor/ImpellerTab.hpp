#pragma once
// The compressor page's "Impeller" tab: the design's impeller in the
// interactive 3-D view with its caption and the PNG, STL and STEP exports,
// and a message line when an export could not be written. The model is made
// again only when the speed, shaft power, tip diameter, main-blade count or
// splitter choice changes.
#include "CompressorDesign/CompressorDesignRecord.hpp"

#include <QString>
#include <QWidget>

class QLabel;
class RotorModelView;

class ImpellerTab : public QWidget {
    Q_OBJECT
public:
    explicit ImpellerTab(const CompressorDesign& design, QWidget* parent = nullptr);

    // Shows another design; the view angles and zoom are kept.
    void setDesign(const CompressorDesign& design);

    // The model's identity: speed, shaft power, tip diameter, main blades
    // and "true"/"false" for splitters, without separators.
    static QString key(const CompressorDesign& design);
    static QString caption(const CompressorDesign& design);

    RotorModelView* view() const { return m_view; }
    QString message() const;

private:
    void showOutcome(const std::optional<QString>& failure);

    CompressorDesign m_design;
    RotorModelView* m_view = nullptr;
    QLabel* m_message = nullptr;
};
