#pragma once
// The application: the main window and the settings window. Created once by
// the program entry after QApplication; the application loop then runs until
// the user quits.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class MainWindow;

class KelvaraApp : public QObject {
    Q_OBJECT
public:
    KelvaraApp();
    ~KelvaraApp() override;

    // Names the application for its stored settings and folders, and pins
    // the C library's number locale; call right after constructing QApplication.
    static void configureApplication();

    // Opens the main window at its default size.
    void show();

    MainWindow& mainWindow() const { return *m_mainWindow; }

    // The settings window, created when first opened.
    void showSettings();
    QWidget* settingsWindow() const { return m_settingsWindow; }

private:
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<QWidget> m_settingsWindow;
};
