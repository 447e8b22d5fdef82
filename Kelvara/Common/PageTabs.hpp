#pragma once
// The result tabs of a page: a segmented bar (a widget named "tabBar" with a
// checkable segment "tab <Title>" per tab), a rule, and a stack of the tabs'
// contents. Nothing of a tab is made before it is first shown: the stack
// holds a plain stand-in until then. When the page's result changes the page
// marks the tabs stale; the tab shown is brought up to date at once and every
// other tab the next time it is shown, so a result costs one tab's refresh.
//
// Tabs are numbered 0 … n−1 in the order of their titles (a page casts its
// own Tab enum). The page supplies three callbacks:
//   ready()     whether there is a result to show; without one nothing is
//               made or refreshed (the segment and stack still follow a
//               choice, so the tab shown is the one chosen once a result comes);
//   make(i)     the content of tab i, made on its first showing with a result;
//               nullptr leaves the tab unmade (tried again the next time);
//   refresh(i)  brings tab i's content up to date with the result.
//
// Use:
//   m_tabs = new PageTabs(this, titles, {ready, make, refresh});
//   or, for a page with an enum Tab, its allTabs, title(Tab) and members
//   QWidget* makeTab(Tab) and void refreshTab(Tab):
//   m_tabs = PageTabs::of(this, allTabs, &title, ready, &Page::makeTab, &Page::refreshTab);
//   layout->addWidget(m_tabs->widget(), 1);
//   on a new result:       m_tabs->markStale();
//   on a change to one tab: m_tabs->markStale(i);
//   to show a tab:          m_tabs->setCurrent(i);   (a click does the same)
#include "Kelvara/Common/TextStyles.hpp"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QStackedWidget;
class QWidget;

class PageTabs : public QObject {
    Q_OBJECT
public:
    struct Content {
        std::function<bool()> ready;
        std::function<QWidget*(int)> make;
        std::function<void(int)> refresh;
    };

    // How the bar looks; the defaults are the machine pages'.
    struct Look {
        std::optional<TextStyle> textStyle = TextStyle::subheadline;  // of the segments' titles
        bool fillWidth = false;  // the segments share the bar's width, else they sit at its left
        QString accessibleName = QString();  // of the bar, for assistive technology
    };

    // Tabs titled `titles`, owned by `page`; tab 0 is the one shown at first.
    PageTabs(QWidget* page, const QStringList& titles, Content content, const Look& look);
    PageTabs(QWidget* page, const QStringList& titles, Content content) : PageTabs(page, titles, std::move(content), Look()) {}

    // The tabs of `page`, one per entry of `tabs` (the enum's values 0 … N−1
    // in order), made and refreshed by the page's own members.
    template <class Page, class Tab, std::size_t N>
    static PageTabs* of(Page* page, const std::array<Tab, N>& tabs, QString (*title)(Tab), std::function<bool()> ready,
                        QWidget* (Page::*make)(Tab), void (Page::*refresh)(Tab), const Look& look = Look())
    {
        QStringList titles;
        for (Tab tab : tabs) titles << title(tab);
        return new PageTabs(page, titles,
                            {std::move(ready), [page, make](int tab) { return (page->*make)(static_cast<Tab>(tab)); },
                             [page, refresh](int tab) { (page->*refresh)(static_cast<Tab>(tab)); }},
                            look);
    }

    // The bar, the rule and the stack in one widget, for the page's layout.
    QWidget* widget() const { return m_widget; }
    QWidget* bar() const { return m_bar; }
    QAbstractButton* button(int tab) const;
    // What make(tab) returned, once the tab has been shown; nullptr before.
    QWidget* content(int tab) const;

    int current() const { return m_current; }
    int count() const { return static_cast<int>(m_pages.size()); }
    // Shows `tab`: its segment checked, its content made if need be, and
    // brought up to date if it is stale.
    void setCurrent(int tab);
    // Every tab stale; the one shown is refreshed now.
    void markStale();
    // Only `tab` stale; refreshed now if it is the one shown.
    void markStale(int tab);
    bool isStale(int tab) const;

    // The tab of `tabs` titled `text`, if any.
    template <class Tab, std::size_t N>
    static std::optional<Tab> tabTitled(const std::array<Tab, N>& tabs, QString (*title)(Tab), const QString& text)
    {
        for (Tab tab : tabs)
            if (title(tab) == text) return tab;
        return std::nullopt;
    }

signals:
    // After the tab shown changed, by a click or setCurrent.
    void currentChanged(int tab);

private:
    void refreshCurrent();

    Content m_content;
    QWidget* m_widget = nullptr;
    QWidget* m_bar = nullptr;
    QButtonGroup* m_buttons = nullptr;
    QStackedWidget* m_stack = nullptr;
    std::vector<QWidget*> m_pages;  // stand-ins, then the contents
    std::vector<bool> m_made;
    std::vector<bool> m_stale;
    int m_current = 0;
};
