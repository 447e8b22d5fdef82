#include "Kelvara/CycleModel.hpp"

void CycleModel::setComponentVolumes(const ComponentVolumes& volumes)
{
    // std::vector<double> compares element by element with ==, so a NaN
    // volume never equals the stored one.
    if (volumes == m_componentVolumes) return;
    m_componentVolumes = volumes;
    emit plantOptionsChanged();
    rebuildPlant();
}

void CycleModel::resultsDidChange()
{
    const std::string key = resultsLinkKey();
    if (key != m_plantLinkKey) {
        m_plantLinkKey = key;
        if (!m_componentVolumes.empty()) {
            m_componentVolumes.clear();
            emit plantOptionsChanged();
        }
    }
    rebuildPlant();
}

void CycleModel::rebuildPlant()
{
    // The run parameters and the P&ID are derived here once the cycle page
    // holds results.
}
