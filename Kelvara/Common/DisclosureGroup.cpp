/*
 * Builds a heading button above a content widget and keeps the arrow, the button's checked state
 * and the content's visibility in step. Clicks and calls from code both end in setExpanded, and
 * the checked state is the one record of whether the group is open.
 */
#include "Kelvara/Common/DisclosureGroup.hpp"

#include <QToolButton>
#include <QVBoxLayout>

DisclosureGroup::DisclosureGroup(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_toggle = new QToolButton;
    m_toggle->setText(title);
    m_toggle->setCheckable(true);
    m_toggle->setChecked(false);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setAutoRaise(true);
    // A heading with an arrow, not a button that stays pressed while open.
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px 0px; }"));
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);

    layout->addWidget(m_content);
    m_content->setVisible(false);

    connect(m_toggle, &QToolButton::toggled, this, &DisclosureGroup::setExpanded);
}

bool DisclosureGroup::isExpanded() const
{
    return m_toggle->isChecked();
}

void DisclosureGroup::setExpanded(bool expanded)
{
    // Changing the button emits toggled, which enters setExpanded once more; the comparison then
    // finds the states equal and stops the recursion.
    if (m_toggle->isChecked() != expanded) m_toggle->setChecked(expanded);
    m_toggle->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}

QString DisclosureGroup::title() const
{
    return m_toggle->text();
}
