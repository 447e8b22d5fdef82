#include "Kelvara/Exchangers/HeatExchangerModel.hpp"

#include "EngineeringUnits/NumberText.hpp"

void HeatExchangerModel::setCycleKey(const std::string& key)
{
    if (key == m_cycleKey) return;
    const std::string before = designKey();
    m_cycleKey = key;
    if (designKey() != before) emit designKeyChanged();
}

HeatExchangerModel::ComponentVolumes HeatExchangerModel::componentVolumes() const
{
    // No exchanger is designed until the exchanger page runs.
    return {};
}

std::string HeatExchangerModel::designKey() const
{
    std::string key;
    bool first = true;
    for (const auto& [tag, volumes] : componentVolumes()) {  // std::map: sorted by tag
        if (!first) key += ';';
        first = false;
        key += tag + "=[";
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (i > 0) key += ',';
            key += NumberText::shortest(volumes[i]);
        }
        key += ']';
    }
    return key + m_cycleKey;
}
