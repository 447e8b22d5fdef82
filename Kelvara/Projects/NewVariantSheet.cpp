/*
 * Builds a window-modal dialog with one name field and reports the result through two callbacks.
 * Create passes the typed text on unchecked, so an empty name reaches the callback too; Cancel and
 * Escape both end in reject. Closing the dialog is left to the callbacks, which must be non-empty
 * functions.
 */
#include "Kelvara/Projects/NewVariantSheet.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewVariantSheet::NewVariantSheet(std::function<void(const QString&)> create, std::function<void()> cancel,
                                 QWidget* parent)
    : QDialog(parent)
    , m_onCreate(std::move(create))
    , m_onCancel(std::move(cancel))
{
    setWindowTitle(QStringLiteral("New variant"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* heading = new QLabel(QStringLiteral("New variant from the current cycle"));
    applyTextStyle(heading, TextStyle::headline);
    layout->addWidget(heading);

    m_name = new QLineEdit;
    m_name->setPlaceholderText(QStringLiteral("Variant name (e.g. Recompression, 650 °C, fired)"));
    layout->addWidget(m_name);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setAutoDefault(false);
    m_create = new QPushButton(QStringLiteral("Create"));
    m_create->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &NewVariantSheet::reject);
    connect(m_create, &QPushButton::clicked, this, [this] {
        // The local copy keeps the argument independent of the line edit while the callback runs.
        const QString typed = m_name->text();
        m_onCreate(typed);
    });
}

// Replaces QDialog's closing behaviour with the callback alone; the base reject is not called.
void NewVariantSheet::reject()
{
    m_onCancel();
}
