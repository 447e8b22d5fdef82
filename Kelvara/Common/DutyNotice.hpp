#pragma once
// The message line of a machine page whose design was made for other cycle
// results, and the text of its button that takes the current cycle's duty.
#include <QString>

#include <algorithm>
#include <cmath>

namespace DutyNotice {

inline const QString otherCycleText = QStringLiteral(
    "This design was made for other cycle results: the cycle was recalculated or another revision loaded since its "
    "duty was taken.");
inline const QString takeDutyText = QStringLiteral("Take duty");

// Two duty figures that differ by less than a part in a million are the same
// duty: solving the same cycle again on other threads moves the optimum by
// far less than that, and no design would change with it.
inline bool sameFigure(double a, double b)
{
    return a == b || std::abs(a - b) <= 1e-6 * std::max(std::abs(a), std::abs(b));
}

} // namespace DutyNotice
