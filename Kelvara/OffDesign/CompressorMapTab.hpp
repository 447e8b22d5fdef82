#pragma once
// The "Compressor map" tab of the off-design page: the main compressor's
// speed lines the basis was built from (stable stretches, grey), the
// converged part-load and sweep points placed by their inlet volume flow, and
// the design point.
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QChart;

namespace CompressorMapText {

// "Grey: speed lines 50–120 % from the compressor design (stable part). …"
// naming the range of the lines the basis holds.
QString caption(const OffDesignBasis& basis);
// "%.0f %%" of a line's speed fraction.
QString speedLabel(double speedFraction);

} // namespace CompressorMapText

class CompressorMapTab : public QWidget {
    Q_OBJECT
public:
    CompressorMapTab(const OffDesignBasis& basis, const std::map<ControlStrategy, std::vector<OffDesignPoint>>& partLoad,
                     const std::vector<OffDesignPoint>& sweepPoints, QWidget* parent = nullptr);

    QChart* chart() const { return m_chart; }

private:
    QChart* m_chart = nullptr;
};
