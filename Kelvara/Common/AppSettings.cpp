/*
 * Reads and writes the user's settings through one QSettings store. Setters go through store,
 * which writes, syncs and only then emits, so a slot that reads the setting back sees the new
 * value. Getters ask QSettings on each call, and no second copy is held here.
 */
#include "Kelvara/Common/AppSettings.hpp"

AppSettings::AppSettings()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope,
                 QStringLiteral("Brenmoor"), QStringLiteral("Kelvara"))
{
}

AppSettings& AppSettings::instance()
{
    // Never deleted, so no destructor runs during static teardown, after the application object
    // may have gone.
    static AppSettings* settings = new AppSettings();  // lives as long as the process
    return *settings;
}

QString AppSettings::unitSystemRaw() const
{
    return m_settings.value(unitSystemKey, defaultUnitSystem).toString();
}

void AppSettings::setUnitSystemRaw(const QString& raw)
{
    store(unitSystemKey, raw);
}

UnitSystem AppSettings::unitSystem() const { return storedUnitSystem().value_or(UnitSystem::si); }

std::optional<UnitSystem> AppSettings::storedUnitSystem() const
{
    return unitSystemFromRaw(unitSystemRaw().toStdString());
}

void AppSettings::setUnitSystem(UnitSystem units) { setUnitSystemRaw(QString::fromStdString(rawValue(units))); }

int AppSettings::acceptedAgreementVersion() const
{
    const QVariant value = m_settings.value(acceptedAgreementVersionKey);
    bool ok = false;
    // The conversion fails for an absent key as well as for a text such as "abc", so both end in
    // the default.
    const int version = value.toInt(&ok);
    return ok ? version : defaultAcceptedAgreementVersion;
}

void AppSettings::setAcceptedAgreementVersion(int version)
{
    store(acceptedAgreementVersionKey, version);
}

QString AppSettings::reportPreparedBy() const
{
    return m_settings.value(reportPreparedByKey, defaultReportPreparedBy).toString();
}

void AppSettings::setReportPreparedBy(const QString& name)
{
    store(reportPreparedByKey, name);
}

QString AppSettings::su2Path() const
{
    return m_settings.value(su2PathKey, defaultSu2Path).toString();
}

void AppSettings::setSu2Path(const QString& path)
{
    store(su2PathKey, path);
}

void AppSettings::remove(const QString& key)
{
    m_settings.remove(key);
    m_settings.sync();
    emitChanged(key);
}

void AppSettings::store(const QString& key, const QVariant& value)
{
    m_settings.setValue(key, value);
    m_settings.sync();
    emitChanged(key);
}

void AppSettings::emitChanged(const QString& key)
{
    // The value is read back through its getter, so a removed key sends its default and an unknown
    // unit text sends SI. A key outside these four is stored or removed without a signal.
    if (key == unitSystemKey) emit unitSystemChanged(unitSystem());
    else if (key == acceptedAgreementVersionKey) emit acceptedAgreementVersionChanged(acceptedAgreementVersion());
    else if (key == reportPreparedByKey) emit reportPreparedByChanged(reportPreparedBy());
    else if (key == su2PathKey) emit su2PathChanged(su2Path());
}
