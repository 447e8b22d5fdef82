#pragma once
// The user's stored settings, one object for the whole application.
// QSettings itself does not tell anyone when a value changes, so every write
// goes through here and emits the signal of its key; pages connect to the
// signal of each key they read and redraw.
#include "EngineeringUnits/UnitSystem.hpp"

#include <QObject>
#include <QSettings>
#include <QString>

#include <optional>

class AppSettings : public QObject {
    Q_OBJECT
public:
    // Stored keys.
    static inline const QString unitSystemKey = QStringLiteral("unitSystem");
    static inline const QString acceptedAgreementVersionKey = QStringLiteral("acceptedAgreementVersion");
    static inline const QString reportPreparedByKey = QStringLiteral("reportPreparedBy");
    static inline const QString su2PathKey = QStringLiteral("su2Path");

    // Defaults when a key was never stored.
    static inline const QString defaultUnitSystem = QStringLiteral("SI");
    static constexpr int defaultAcceptedAgreementVersion = 0;
    static inline const QString defaultReportPreparedBy = QStringLiteral("Brenmoor LLC");
    static inline const QString defaultSu2Path = QString();

    // The one settings object; created on first use, after QApplication.
    static AppSettings& instance();

    // "unitSystem": the raw text of a UnitSystem ("SI" or "US customary"), or
    // whatever text was stored.
    QString unitSystemRaw() const;
    void setUnitSystemRaw(const QString& raw);
    // The unit system pages show: the stored one, SI for an unknown text.
    UnitSystem unitSystem() const;
    // The stored unit system; none for an unknown text (pickers then show no
    // choice).
    std::optional<UnitSystem> storedUnitSystem() const;
    void setUnitSystem(UnitSystem units);

    // "acceptedAgreementVersion": a stored text that is not a whole number
    // counts as never stored.
    int acceptedAgreementVersion() const;
    void setAcceptedAgreementVersion(int version);

    // "reportPreparedBy".
    QString reportPreparedBy() const;
    void setReportPreparedBy(const QString& name);

    // "su2Path": empty means the solver found by the CFD runner's own search.
    QString su2Path() const;
    void setSu2Path(const QString& path);

    // Forgets a stored key (its default applies again) and emits its signal.
    void remove(const QString& key);

signals:
    void unitSystemChanged(UnitSystem units);
    void acceptedAgreementVersionChanged(int version);
    void reportPreparedByChanged(const QString& name);
    void su2PathChanged(const QString& path);

private:
    AppSettings();
    void emitChanged(const QString& key);
    void store(const QString& key, const QVariant& value);

    mutable QSettings m_settings;
};
