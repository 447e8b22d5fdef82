#pragma once
// The sheet that names a new variant made from the current cycle: one name
// field, "Cancel" (Escape) and "Create" (Return). It only collects the name;
// the projects page adds the variant.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

class NewVariantSheet : public QDialog {
    Q_OBJECT
public:
    NewVariantSheet(std::function<void(const QString& name)> create, std::function<void()> cancel,
                    QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override;

private:
    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void(const QString&)> m_onCreate;
    std::function<void()> m_onCancel;
};
