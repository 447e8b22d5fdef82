/*
 * Sets up the window frame, places a ContentView in it and builds the menus. Help entries call the
 * Help functions directly, whereas Settings only emits settingsRequested, which KelvaraApp
 * answers.
 */
#include "Kelvara/Shell/MainWindow.hpp"

#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/HelpActions.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(windowTitleText);
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    setUnifiedTitleAndToolBarOnMac(true);

    m_content = new ContentView;
    // The window takes ownership of the view here, so m_content needs no delete.
    setCentralWidget(m_content);
    buildMenus();
}

void MainWindow::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* quit = file->addAction(QStringLiteral("&Quit Kelvara"));
    quit->setShortcut(QKeySequence::Quit);
    // On macOS this role moves the entry into the application menu, as PreferencesRole does for
    // Settings.
    quit->setMenuRole(QAction::QuitRole);
    // Queued, so the menu finishes handling the click before the application quits.
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* settings = edit->addAction(QStringLiteral("Settings…"));
    settings->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    QAction* manual = help->addAction(QStringLiteral("Kelvara User Manual"));
    manual->setShortcuts({QKeySequence(QStringLiteral("Ctrl+?")), QKeySequence::HelpContents});
    // Lets the keys work while another window of the application, such as Settings, is active.
    manual->setShortcutContext(Qt::ApplicationShortcut);
    connect(manual, &QAction::triggered, this, [] { Help::openUserManual(); });

    QAction* mail = help->addAction(QStringLiteral("Email Support…"));
    connect(mail, &QAction::triggered, this, [] { Help::sendSupportMail(); });

    help->addSeparator();

    // Read once, when the menu is built.
    QAction* page = help->addAction(Help::productPageMenuTitle());
    connect(page, &QAction::triggered, this, [] { Help::openProductPage(); });
}
