/*
 * Builds a window-modal dialog that collects a project name and a customer and hands them to
 * callbacks supplied by its owner. Create passes both texts to one callback; Cancel goes through
 * reject to the other. Nothing here closes the dialog, so the callbacks have to do that, and both
 * must be non-empty functions.
 */
#include "Kelvara/Projects/NewProjectSheet.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewProjectSheet::NewProjectSheet(const QString& name, const QString& customer,
                                 std::function<void(const QString&, const QString&)> create,
                                 std::function<void()> cancel, QWidget* parent)
    : QDialog(parent)
    , m_onCreate(std::move(create))
    , m_onCancel(std::move(cancel))
{
    setWindowTitle(QStringLiteral("New project"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("New project from the current cycle"));
    applyTextStyle(heading, TextStyle::headline);
    layout->addWidget(heading);

    m_name = new QLineEdit(name);
    m_name->setPlaceholderText(QStringLiteral("Project name"));
    layout->addWidget(m_name);
    m_customer = new QLineEdit(customer);
    m_customer->setPlaceholderText(QStringLiteral("Customer"));
    layout->addWidget(m_customer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    // Without this, Cancel would become the default button while it has the focus and Return would
    // cancel; as it is, Return still goes to Create.
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(QStringLiteral("Create"));
    m_create->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &NewProjectSheet::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The callback closes (and deletes) the sheet: take the texts first.
        const QString typedName = m_name->text();
        const QString typedCustomer = m_customer->text();
        m_onCreate(typedName, typedCustomer);
    });
}

// QDialog also calls this on Escape, so the key and the button run the same callback. The base
// version is not called, so the dialog stays open until the callback closes it.
void NewProjectSheet::reject()
{
    m_onCancel();
}
