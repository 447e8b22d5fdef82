#pragma once
// The first-run agreement sheet. It cannot be dismissed: "I Agree" stores the
// accepted version (the main window then closes the sheet) and "Quit" ends
// the application.
#include <QDialog>

class QPushButton;
class QTextBrowser;

class AgreementSheet : public QDialog {
    Q_OBJECT
public:
    // The agreement version that "I Agree" stores.
    static constexpr int currentVersion = 1;

    explicit AgreementSheet(QWidget* parent = nullptr);

    // Closes the sheet; the only way it closes apart from quitting.
    void dismiss();

    QPushButton* agreeButton() const { return m_agree; }
    QPushButton* quitButton() const { return m_quit; }
    QTextBrowser* textBox() const { return m_text; }

public slots:
    // Escape and the window manager's close come here; both are refused.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void agree();
    void quitApplication();

    QPushButton* m_agree = nullptr;
    QPushButton* m_quit = nullptr;
    QTextBrowser* m_text = nullptr;
    bool m_closeAllowed = false;
};
