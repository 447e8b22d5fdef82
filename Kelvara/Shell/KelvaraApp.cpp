/*
 * Owns the two top-level windows and links them: a settings request from the main window makes
 * showSettings() build the settings window on first use and bring it forward afterwards.
 */
#include "Kelvara/Shell/KelvaraApp.hpp"

#include "Kelvara/Shell/MainWindow.hpp"
#include "Kelvara/Common/ApplicationSetup.hpp"
#include "Kelvara/Shell/SettingsView.hpp"

#include <QApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QVBoxLayout>

void KelvaraApp::configureApplication() { configureKelvaraApplication(); }

KelvaraApp::KelvaraApp()
    : m_mainWindow(std::make_unique<MainWindow>())
{
    connect(m_mainWindow.get(), &MainWindow::settingsRequested, this, &KelvaraApp::showSettings);
}

KelvaraApp::~KelvaraApp()
{
    // The settings window has no parent to delete it. If it was never opened, the pointer is null
    // and nothing happens.
    delete m_settingsWindow;
}

void KelvaraApp::show()
{
    m_mainWindow->show();
}

void KelvaraApp::showSettings()
{
    // Closing only hides the window, so later calls reuse it.
    if (!m_settingsWindow) {
        auto* window = new QWidget(nullptr, Qt::Window);
        window->setWindowTitle(QStringLiteral("Settings"));
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SettingsView);
        // Keeps the window at the size its content asks for, so the user cannot resize it.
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
