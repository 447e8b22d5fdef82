#pragma once
// The message line of a machine page whose design was made for other cycle
// results, and the text of its button that takes the current cycle's duty.
#include <QString>

namespace DutyNotice {

inline const QString otherCycleText = QStringLiteral(
    "This design was made for other cycle results: the cycle was recalculated or another revision loaded since its "
    "duty was taken.");
inline const QString takeDutyText = QStringLiteral("Take duty");

} // namespace DutyNotice
