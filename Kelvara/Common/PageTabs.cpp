/*
 * Shows a row of tab buttons over a stack of pages and makes each tab's content only when it is
 * needed. Every tab starts with an empty placeholder in the stack. Choosing a tab or marking the
 * current one stale leads to refreshCurrent, which makes missing content and refreshes stale
 * content; other tabs keep their stale flag until chosen. The tab number indexes the buttons, the
 * vectors and the stack alike, so their order must match.
 */
#include "Kelvara/Common/PageTabs.hpp"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

PageTabs::PageTabs(QWidget* page, const QStringList& titles, Content content, const Look& look)
    : QObject(page), m_content(std::move(content))
{
    setObjectName(QStringLiteral("pageTabs"));
    const auto n = static_cast<std::size_t>(titles.size());
    m_pages.resize(n, nullptr);
    m_made.resize(n, false);
    m_stale.resize(n, true);

    m_widget = new QWidget;
    auto* column = new QVBoxLayout(m_widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new QWidget;
    m_bar->setObjectName(QStringLiteral("tabBar"));
    if (!look.accessibleName.isEmpty()) m_bar->setAccessibleName(look.accessibleName);
    auto* segments = new QHBoxLayout(m_bar);
    segments->setContentsMargins(12, 12, 12, 12);
    segments->setSpacing(0);
    m_buttons = new QButtonGroup(m_bar);
    m_buttons->setExclusive(true);
    for (int i = 0; i < titles.size(); ++i) {
        auto* segment = new QToolButton;
        segment->setText(titles[i]);
        segment->setObjectName(QStringLiteral("tab ") + titles[i]);
        segment->setCheckable(true);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (look.fillWidth) segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (look.textStyle) applyTextStyle(segment, *look.textStyle);
        m_buttons->addButton(segment, i);
        segments->addWidget(segment);
    }
    if (!look.fillWidth) segments->addStretch(1);
    // idClicked is not emitted by setChecked, so setCurrent can check a button without calling
    // itself again.
    connect(m_buttons, &QButtonGroup::idClicked, this, &PageTabs::setCurrent);
    column->addWidget(m_bar);

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    column->addWidget(rule);

    m_stack = new QStackedWidget;
    for (QWidget*& standIn : m_pages) {
        standIn = new QWidget;
        m_stack->addWidget(standIn);
    }
    column->addWidget(m_stack, 1);
    // Only checks the button; the first content waits for a call to setCurrent or markStale.
    if (QAbstractButton* first = button(0)) first->setChecked(true);
}

QAbstractButton* PageTabs::button(int tab) const { return m_buttons->button(tab); }

QWidget* PageTabs::content(int tab) const
{
    if (tab < 0 || tab >= count()) return nullptr;
    const auto i = static_cast<std::size_t>(tab);
    return m_made[i] ? m_pages[i] : nullptr;
}

bool PageTabs::isStale(int tab) const
{
    return tab >= 0 && tab < count() && m_stale[static_cast<std::size_t>(tab)];
}

// Choosing the current tab again still refreshes it if stale, but emits nothing. The signal comes
// after the refresh.
void PageTabs::setCurrent(int tab)
{
    if (tab < 0 || tab >= count()) return;
    const bool changed = tab != m_current;
    m_current = tab;
    if (QAbstractButton* segment = button(tab); !segment->isChecked()) segment->setChecked(true);
    m_stack->setCurrentIndex(tab);
    refreshCurrent();
    if (changed) emit currentChanged(tab);
}

void PageTabs::markStale()
{
    m_stale.assign(m_stale.size(), true);
    refreshCurrent();
}

void PageTabs::markStale(int tab)
{
    if (tab < 0 || tab >= count()) return;
    m_stale[static_cast<std::size_t>(tab)] = true;
    if (tab == m_current) refreshCurrent();
}

void PageTabs::refreshCurrent()
{
    // Returning here leaves the flags untouched, so a later call catches up.
    if (m_content.ready && !m_content.ready()) return;
    const int tab = m_current;
    const auto i = static_cast<std::size_t>(tab);
    if (!m_made[i]) {
        QWidget* made = m_content.make(tab);
        // The placeholder stays and the next refresh tries again.
        if (!made) return;
        QWidget* standIn = m_pages[i];
        // For tab 1 of 3 the stack goes from 0, placeholder, 2 to 0, made, placeholder, 2 and then
        // 0, made, 2, so later tabs keep their index.
        m_stack->insertWidget(tab, made);
        m_stack->removeWidget(standIn);
        standIn->deleteLater();
        m_pages[i] = made;
        m_made[i] = true;
        m_stale[i] = true;
    }
    // The swap above can move the stack's current index, so it is set again.
    m_stack->setCurrentIndex(tab);
    if (!m_stale[i]) return;
    // Cleared first: a refresh that marks the tab stale again (a run it
    // starts) is not lost.
    m_stale[i] = false;
    if (m_content.refresh) m_content.refresh(tab);
}
