#pragma once
// The frame every design page is built in: a toolbar (the page title on the
// left; export, the page's own actions, the primary action and the units
// picker on the right), a rule under it, the input column on the left in the
// secondary background and the results beside it. The results hold the
// message line (a red warning with its text) and the page's states; the
// frame makes the standard working and empty panels.
//
// The frame is a child object of its page, found with
// page->findChild<PageFrame*>(). Each page keeps only its own content.
#include "EngineeringUnits/UnitSystem.hpp"

#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QAbstractButton;
class QAction;
class QLabel;
class QLayout;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWidget;

class PageFrame : public QObject {
    Q_OBJECT
public:
    // Ctrl+Return (⌘↩ on a Mac) runs the primary action; Ctrl+Enter too.
    static const QKeySequence primaryShortcut;
    // The shortcut as the platform writes it in texts: "Ctrl+Return", "⌘↩".
    static QString primaryShortcutText();
    // The red of the message line.
    static const QColor errorRed;
    // The input column's width when its rows ask for no more.
    static constexpr int inputsColumnWidth = 345;

    // The frame of `page`, titled `title`; the toolbar is named toolbarName.
    PageFrame(QWidget* page, const QString& title, const QString& toolbarName);

    QWidget* page() const { return m_page; }
    QToolBar* toolbar() const { return m_toolbar; }
    QLabel* titleLabel() const { return m_title; }

    // ---- Toolbar, built from left to right ----------------------------------

    // The Export button with its menu: `items` in order, a divider before each
    // index in `dividersBefore`; choosing item i calls chosen(i).
    QMenu* addExportMenu(const QStringList& items, const std::vector<int>& dividersBefore,
                         std::function<void(int)> chosen);
    QToolButton* exportButton() const { return m_exportButton; }
    QMenu* exportMenu() const { return m_exportMenu; }
    QAction* exportAction() const { return m_exportAction; }  // the button's place in the toolbar

    // A toolbar action of the page's own, with a symbol or the style's icon.
    QAction* addAction(const QString& text, const QString& objectName, const QString& symbol,
                       QStyle::StandardPixmap fallback);

    // The primary action on the shortcut, while this page is the one shown in
    // its window wherever the focus is (only the page shown exists, so no
    // other page reacts). Triggering first commits a number still being
    // typed (the toolbar keeps the field's focus), then runs `run`.
    struct Primary {
        QString text;
        QString objectName;
        QString symbol = QStringLiteral("play.fill");
        bool icon = true;
        bool inToolbar = true;  // else a shortcut of the page only
    };
    QAction* addPrimaryAction(const Primary& primary, std::function<void()> commitPendingEdits,
                              std::function<void()> run);
    QAction* primaryAction() const { return m_primary; }

    // The SI / US customary picker after a divider. A click stores the choice
    // in the settings; the segments always show the stored choice (none for
    // an unknown stored text), also after a click on the chosen one.
    QAction* addUnitsPicker();  // gives the divider before it
    QAbstractButton* unitsSegment(UnitSystem units) const;

    // ---- Body ---------------------------------------------------------------

    // The rule, the input column and the results under the toolbar.
    void layOut(QWidget* inputs, QWidget* results);
    // A results column named objectName (none for an empty name): `above`,
    // the message line, `outcome`, then `states` of which the page shows one
    // at a time, each taking the height; with none showing, the column keeps
    // its height below the message line. `above` and `outcome` may be null.
    QWidget* resultsColumn(const QString& objectName, QWidget* above, QWidget* outcome,
                           std::initializer_list<QWidget*> states);
    // A scrolling input column named objectName around `form`, in the
    // secondary background, `width` wide or wider where the form's rows
    // need it (widenForForm).
    QScrollArea* inputsColumn(QWidget* form, const QString& objectName, int width = inputsColumnWidth,
                              bool widenForForm = false);
    // The secondary background: the window colour a shade darker (lighter on
    // a dark palette), edge to edge.
    static void useSecondaryBackground(QWidget* widget);
    // The page's palette (or `palette`) with the secondary background as its
    // window colour.
    QPalette secondaryPalette() const;
    static QPalette secondaryPalette(QPalette palette);

    // The message line, hidden while empty: a red warning symbol and
    // selectable text of at most six lines, named "errorLine"/"errorText".
    QWidget* messageLine(int margin = 16);
    QWidget* messageLineWidget() const { return m_messageLine; }
    QLabel* messageText() const { return m_messageText; }
    // Shows `text` on the line, or hides the line for an empty text.
    void setMessage(const QString& text);
    // Shows `text` with a button `actionText` after it that calls `act` (one
    // click mends what the text says); named "messageAction".
    void setMessage(const QString& text, const QString& actionText, std::function<void()> act);
    QAbstractButton* messageAction() const;
    // A red one-line label for the outcome of an export, hidden at first.
    static QLabel* outcomeLabel(const QString& objectName, int verticalMargin = 6);

    // The working state: an endless bar and a line of text, centred.
    static QWidget* workingPanel(const QString& text, const QString& objectName, int barWidth = 120);
    // The empty state: a large symbol, a title and a description, centred;
    // the texts are named partsName + "Title" and partsName + "Description".
    static QWidget* emptyPanel(const QString& symbol, const QString& title, const QString& description,
                               const QString& objectName, const QString& partsName = QStringLiteral("empty"));

    // The results side as a column named objectName, edge to edge, with the
    // message line (margin around it) on top; the page adds its states to
    // the column's QVBoxLayout under it.
    QWidget* resultsColumn(const QString& objectName, int margin = 16);

signals:
    void unitSystemChosen(UnitSystem units);

private:
    void refreshUnitsPicker();

    QWidget* m_page;
    QToolBar* m_toolbar = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_exportButton = nullptr;
    QMenu* m_exportMenu = nullptr;
    QAction* m_exportAction = nullptr;
    QAction* m_primary = nullptr;
    std::map<UnitSystem, QAbstractButton*> m_segments;
    QWidget* m_messageLine = nullptr;
    QLabel* m_messageText = nullptr;
    QAbstractButton* m_messageAction = nullptr;
    std::function<void()> m_act;
};
