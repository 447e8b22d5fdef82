#include "Kelvara/Shell/SettingsView.hpp"

#include "Kelvara/Common/AppSettings.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QButtonGroup>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString raw(UnitSystem system)
{
    return QString::fromStdString(rawValue(system));
}

} // namespace

SettingsView::SettingsView(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(420);

    auto* form = new QFormLayout(this);
    form->setContentsMargins(24, 24, 24, 24);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);

    m_si = new QRadioButton(QStringLiteral("SI (°C, bar, kJ/kg)"));
    m_us = new QRadioButton(QStringLiteral("US customary (°F, psia, Btu/lb)"));
    m_si->setProperty("unitSystem", raw(UnitSystem::si));
    m_us->setProperty("unitSystem", raw(UnitSystem::us));

    m_group = new QButtonGroup(this);
    m_group->addButton(m_si);
    m_group->addButton(m_us);

    auto* options = new QVBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->addWidget(m_si);
    options->addWidget(m_us);
    form->addRow(QStringLiteral("Default unit system"), options);

    connect(m_group, &QButtonGroup::buttonClicked, this, [](QAbstractButton* button) {
        AppSettings::instance().setUnitSystemRaw(button->property("unitSystem").toString());
    });
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, &SettingsView::showStored);
    showStored(AppSettings::instance().unitSystemRaw());
}

void SettingsView::showStored(const QString& stored)
{
    const std::optional<UnitSystem> system = unitSystemFromRaw(stored.toStdString());
    // An exclusive group cannot show "nothing chosen"; lift it while setting.
    m_group->setExclusive(false);
    m_si->setChecked(system == UnitSystem::si);
    m_us->setChecked(system == UnitSystem::us);
    m_group->setExclusive(true);
}
