#pragma once
// A titled section that shows its content only when opened; it starts closed.
#include <QWidget>

class QToolButton;

class DisclosureGroup : public QWidget {
    Q_OBJECT
public:
    DisclosureGroup(const QString& title, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const;
    void setExpanded(bool expanded);
    QString title() const;
    QToolButton* toggleButton() const { return m_toggle; }
    QWidget* content() const { return m_content; }

private:
    QToolButton* m_toggle = nullptr;
    QWidget* m_content = nullptr;
};
