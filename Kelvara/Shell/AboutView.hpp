#pragma once
// The About and Licenses page: product and version, the disclaimer with the
// full agreement, the publications behind the CO₂ property model and the
// notices of the open-source work the application uses.
#include <QScrollArea>
#include <optional>

class DisclosureGroup;

class AboutView : public QScrollArea {
    Q_OBJECT
public:
    static inline const QString navigationTitle = QStringLiteral("About and Licenses");

    explicit AboutView(QWidget* parent = nullptr);

    // "SU2-VERSION.txt" of the application's resources without the white
    // space at either end; none when missing or unreadable.
    static std::optional<QString> su2VersionText();
    // "SU2-LICENSE.txt" of the application's resources as it stands.
    static std::optional<QString> su2LicenseText();

    // The disclosure groups of the page, in page order.
    QList<DisclosureGroup*> disclosureGroups() const;
};
