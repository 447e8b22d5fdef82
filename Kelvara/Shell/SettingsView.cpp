/*
 * Shows the stored unit system as two radio buttons in a fixed-width form and writes a click
 * straight back to the store. The store decides what is shown: its change signal runs showStored,
 * which sets both buttons from the value it reads. The constructor also calls it once, after the
 * buttons exist, to show the value found at start.
 */
#include "Kelvara/Shell/SettingsView.hpp"

#include "Kelvara/Common/AppSettings.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QButtonGroup>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

SettingsView::SettingsView(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(420);

    auto* form = new QFormLayout(this);
    form->setContentsMargins(24, 24, 24, 24);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);

    m_si = new QRadioButton(QStringLiteral("SI (°C, bar, kJ/kg)"));
    m_us = new QRadioButton(QStringLiteral("US customary (°F, psia, Btu/lb)"));
    m_group = new QButtonGroup(this);
    // The enum value serves as the button id, so the click handler can cast it back.
    m_group->addButton(m_si, static_cast<int>(UnitSystem::si));
    m_group->addButton(m_us, static_cast<int>(UnitSystem::us));

    auto* options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(m_si);
    options->addWidget(m_us);
    form->addRow(QStringLiteral("Default unit system"), options);

    connect(m_group, &QButtonGroup::idClicked, this,
            [](int id) { AppSettings::instance().setUnitSystem(static_cast<UnitSystem>(id)); });
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &SettingsView::showStored);
    showStored();
}

void SettingsView::showStored()
{
    const std::optional<UnitSystem> system = AppSettings::instance().storedUnitSystem();
    // An exclusive group cannot show "nothing chosen"; lift it while setting.
    m_group->setExclusive(false);
    // An empty optional equals neither value, so both buttons end up clear.
    m_si->setChecked(system == UnitSystem::si);
    m_us->setChecked(system == UnitSystem::us);
    m_group->setExclusive(true);
}
