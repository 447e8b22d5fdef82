#pragma once
// The main window: "Brenmoor Kelvara" around one ContentView, with the menus.
// There is no New Window command; the Help menu holds the user manual, the
// support mail and the product page.
#include <QMainWindow>

class ContentView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString windowTitleText = QStringLiteral("Brenmoor Kelvara");
    static constexpr QSize minimumWindowSize{1100, 720};
    static constexpr QSize defaultWindowSize{1480, 940};

    explicit MainWindow(QWidget* parent = nullptr);

    ContentView* contentView() const { return m_content; }

signals:
    // "Settings…" was chosen.
    void settingsRequested();

private:
    void buildMenus();

    ContentView* m_content = nullptr;
};
