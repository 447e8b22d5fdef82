#pragma once
// The sheet that names a new project made from the current cycle: project
// name and customer, "Cancel" (Escape) and "Create" (Return). It only
// collects the texts; the projects page creates the project.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

class NewProjectSheet : public QDialog {
    Q_OBJECT
public:
    // `create` receives the typed name and customer as they are.
    NewProjectSheet(const QString& name, const QString& customer,
                    std::function<void(const QString& name, const QString& customer)> create,
                    std::function<void()> cancel, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* customerField() const { return m_customer; }
    QPushButton* createButton() const { return m_create; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_customer = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void(const QString&, const QString&)> m_onCreate;
    std::function<void()> m_onCancel;
};
