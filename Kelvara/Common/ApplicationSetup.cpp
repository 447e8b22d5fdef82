#include "Kelvara/Common/ApplicationSetup.hpp"

#include "Kelvara/Common/FocusedWheel.hpp"
#include "Kelvara/Common/Resources.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <clocale>

void configureKelvaraApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Brenmoor"));
    QCoreApplication::setApplicationName(QStringLiteral("Kelvara"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Brenmoor Kelvara"));
    // QApplication sets the C locale from the environment, which would let a
    // stray printf write "1,5". Number text goes through {fmt}; this is the
    // second guard.
    std::setlocale(LC_NUMERIC, "C");
    initKelvaraResources();
    FocusedWheel::install();
}
