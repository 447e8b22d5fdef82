#include "Kelvara/Shell/KelvaraApp.hpp"

#include "Kelvara/Shell/MainWindow.hpp"
#include "Kelvara/Common/FocusedWheel.hpp"
#include "Kelvara/Common/Resources.hpp"
#include "Kelvara/Shell/SettingsView.hpp"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

#include <clocale>

void KelvaraApp::configureApplication()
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

KelvaraApp::KelvaraApp()
    : m_mainWindow(std::make_unique<MainWindow>())
{
    connect(m_mainWindow.get(), &MainWindow::settingsRequested, this, &KelvaraApp::showSettings);
}

KelvaraApp::~KelvaraApp()
{
    delete m_settingsWindow;
}

void KelvaraApp::show()
{
    m_mainWindow->show();
}

void KelvaraApp::showSettings()
{
    if (!m_settingsWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowTitle(QStringLiteral("Settings"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // Escape closes it, as it does a dialog; choices are already stored.
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        close->setContext(Qt::WindowShortcut);
        connect(close, &QShortcut::activated, window, &QWidget::close);
        m_settingsWindow = window;
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}
