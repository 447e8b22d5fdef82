#pragma once
// The "Operating point" tab of the off-design page: the point the model last
// solved beside the basis's design point, as key-figure tiles, the point's
// warnings and the table "Design vs this operating point". It only reads.
#include "EngineeringUnits/UnitSystem.hpp"
#include "OffDesign/OffDesignBasis.hpp"
#include "OffDesign/OffDesignRecords.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace OperatingPointText {

struct Figure {
    QString title;
    QString value;

    bool operator==(const Figure&) const = default;
};

// One row of the comparison: label, design value, this point's value, change.
struct Row {
    QString label;
    QString design;
    QString point;
    QString change;

    bool operator==(const Row&) const = default;
};

// The key figures of a converged point, in order.
std::vector<Figure> keyFigures(const OffDesignPoint& point, const OffDesignBasis& basis, UnitSystem units);
// The rows of the comparison table (without its header).
std::vector<Row> comparisonRows(const OffDesignPoint& point, const OffDesignBasis& basis, UnitSystem units);

} // namespace OperatingPointText

class OperatingPointTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString hintText = QStringLiteral("Set conditions on the left and press Solve operating point.");

    OperatingPointTab(const std::optional<OffDesignPoint>& point, const OffDesignBasis& basis, UnitSystem units,
                      QWidget* parent = nullptr);
};
