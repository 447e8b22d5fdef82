/*
 * Configures the application before the main window is built, then returns the event loop's exit
 * code.
 */
#include "Kelvara/Shell/KelvaraApp.hpp"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    KelvaraApp::configureApplication();
    KelvaraApp kelvara;
    kelvara.show();
    return application.exec();
}
