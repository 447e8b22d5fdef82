/*
 * Defines the model's runSweep, whose body holds no statements.
 */
#include "Kelvara/CycleModel.hpp"

void CycleModel::runSweep()
{
}
