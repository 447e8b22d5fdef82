#include "Kelvara/CycleModel.hpp"

#include "Kelvara/CycleLinkKey.hpp"

void CycleModel::setResults(std::optional<CycleResults> results)
{
    m_results = std::move(results);
    resultsDidChange();
    emit resultsChanged();
}

std::string CycleModel::resultsLinkKey() const
{
    return m_results ? cycleLinkKey(*m_results) : std::string();
}

void CycleModel::setComponentVolumes(const ComponentVolumes& volumes)
{
    // std::vector<double> compares element by element with ==, so a NaN
    // volume never equals the stored one.
    if (volumes == m_plantOptions.componentVolumes) return;
    m_plantOptions.componentVolumes = volumes;
    emit plantOptionsChanged();
    rebuildPlant();
}

void CycleModel::resultsDidChange()
{
    const std::string key = resultsLinkKey();
    if (key != m_plantLinkKey) {
        m_plantLinkKey = key;
        if (!m_plantOptions.componentVolumes.empty() || m_plantOptions.inventoryControlMass) {
            m_plantOptions.componentVolumes.clear();
            m_plantOptions.inventoryControlMass.reset();
            m_plantOptions.inventoryControlLoad.reset();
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
