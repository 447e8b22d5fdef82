// Every page of the main window, with the example cycle solved and the
// machine pages designed (and the compressor page with the recompressor), in both unit systems, at the window's default size
// and at its smallest, on each of a page's tabs: no label, button or table
// cell shows its text cut off, no chart draws an axis label cut to "...", and no
// two visible labels overlap.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/FittedLabel.hpp"
#include "Kelvara/Compressor/CompressorModel.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"
#include "Kelvara/Exchangers/HeatExchangerModel.hpp"
#include "Kelvara/Expander/TurbineModel.hpp"
#include "Kelvara/Shell/AgreementSheet.hpp"
#include "Kelvara/Shell/AppModule.hpp"
#include "Kelvara/Shell/ContentView.hpp"
#include "Kelvara/Shell/MainWindow.hpp"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QValueAxis>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace {

// Puts a real window on screen, measures the laid-out widgets and reports each text problem as a
// string. layoutProblems runs four checks over the window's children, and all of them append to
// one shared vector, so a single pass gathers everything instead of stopping at the first problem.
// The checks read sizes and visible regions, so a caller must show the window and let the event
// loop run after a resize or a tab click before it asks. The first test proves the checks on a
// window that breaks them on purpose. The second walks the main window through plants, unit
// systems, pages, sizes and tabs, and fails once per problem.
class PageLayoutTest : public AppTest {};

// Polls the condition about every 20 ms, and qWait keeps the event loop turning so that work
// reporting back to this thread can finish. The condition is tested before the clock, so one that
// already holds returns at once. A timeout gives false and stops nothing by itself, which is why
// the callers wrap it in ASSERT_TRUE.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(20);
    }
    return true;
}

// A widget the user can see: shown up to the window and not scrolled or
// covered out of sight.
bool seen(const QWidget* w)
{
    // A scroll area's own region leaves out its viewport, which covers it.
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w);
    const QRegion region = area ? area->viewport()->visibleRegion() : w->visibleRegion();
    // isVisible stays true for a widget scrolled out of sight, so the region must be non-empty as
    // well. findChildren also reaches dialogs parented to the window; a modal one is a window of
    // its own, and its texts are left out.
    return w->isVisible() && w->window()->isVisible() && !w->window()->isModal() && !region.isEmpty() && w->width() > 0 &&
           w->height() > 0;
}

// Climbs the parents and puts each non-empty object name in front, so the outermost name comes
// first. It stops at the second ">", that is after three names: a label "a" in "b" in "c" gives "c
// > b > a". With no names at all the brackets stay empty, as in "QLabel []", which the first test
// searches for.
QString name(const QWidget* w)
{
    QString path;
    for (const QObject* o = w; o; o = o->parent()) {
        if (!o->objectName().isEmpty()) {
            path = o->objectName() + (path.isEmpty() ? QString() : " > " + path);
            if (path.count('>') >= 2) break;
        }
    }
    return QString::fromLatin1(w->metaObject()->className()) + " [" + path + "]";
}

// True only when the text's width can be measured as one string. For a label that is not marked as
// plain or rich, mightBeRichText decides. Labels that wrap, hold line breaks or hold rich text get
// no width check, but they still take part in the overlap check.
bool plainOneLine(const QLabel* label)
{
    if (label->text().isEmpty() || label->wordWrap() || label->text().contains('\n')) return false;
    if (label->textFormat() == Qt::RichText) return false;
    return label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text());
}

// Where a one-line label's text is drawn, in its own coordinates.
QRect textRect(const QLabel* label)
{
    const QRect contents = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    // Without a measurable line, the whole contents area stands in for the text.
    if (!plainOneLine(label)) return contents;
    const QSize size(label->fontMetrics().horizontalAdvance(label->text()), label->fontMetrics().height());
    // Places the text as the label's alignment does, then clips it to the contents, because
    // overflowing text is not drawn outside them. A 40 pixel text aligned right in contents 100
    // pixels wide starts at 60. Overlap is thus judged by the text, so two label boxes may cross
    // as long as their texts do not.
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size, contents) & contents;
}

// Works in two passes: the first measures each visible label and records where its text lies, the
// second compares the recorded rectangles pair by pair.
void checkLabels(QWidget* window, std::vector<std::string>& problems)
{
    struct Shown {
        const QLabel* label;
        QRect rect;  // in window coordinates
    };
    std::vector<Shown> shown;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (!seen(label) || label->text().isEmpty()) continue;
        if (plainOneLine(label)) {
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // A label's indent is negative until it is set, so it is held at zero here; otherwise
            // it would add room that does not exist. The comparison below forgives one pixel: with
            // 60 of room, 61 passes and 62 is reported.
            const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            if (needed > room + 1)
                problems.push_back("cut off: " + name(label).toStdString() + " \"" + label->text().toStdString() + "\" needs " +
                                   std::to_string(needed) + " of " + std::to_string(room));
        }
        // Only the part that is really in sight counts, so a label half scrolled away cannot
        // collide through its hidden half. Mapping to window coordinates makes labels with
        // different parents comparable.
        const QRect visible = textRect(label) & label->visibleRegion().boundingRect();
        if (!visible.isEmpty()) shown.push_back({label, QRect(label->mapTo(window, visible.topLeft()), visible.size())});
    }
    // The inner loop starts after a, so each pair is compared once and no label meets itself.
    for (std::size_t a = 0; a < shown.size(); ++a)
        for (std::size_t b = a + 1; b < shown.size(); ++b) {
            // A label placed inside another label lies on it by construction, so such a pair is no
            // overlap.
            if (shown[a].label->isAncestorOf(shown[b].label) || shown[b].label->isAncestorOf(shown[a].label)) continue;
            const QRect both = shown[a].rect & shown[b].rect;
            // Neighbours may share a strip one pixel wide or high; the common area must exceed one
            // pixel in both directions to be reported.
            if (both.width() > 1 && both.height() > 1)
                problems.push_back("overlap: " + name(shown[a].label).toStdString() + " \"" +
                                   shown[a].label->text().left(40).toStdString() + "\" and " + name(shown[b].label).toStdString() +
                                   " \"" + shown[b].label->text().left(40).toStdString() + "\"");
        }
    // A FittedLabel says itself whether its whole text shows, so no width is measured for it here.
    for (const FittedLabel* label : window->findChildren<FittedLabel*>())
        if (seen(label) && !label->showsWholeText())
            problems.push_back("cut off: " + name(label).toStdString() + " \"" + label->text().toStdString() + "\"");
}

void checkButtons(QWidget* window, std::vector<std::string>& problems)
{
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!seen(button) || button->text().isEmpty()) continue;
        // A button narrower than its own size hint cuts its text.
        const int needed = button->minimumSizeHint().width() > 0 ? std::min(button->sizeHint().width(), button->minimumSizeHint().width())
                                                                 : button->sizeHint().width();
        // The needed width is the smaller of the two hints, so a button may shrink below its
        // preferred width down to its minimum. Hints of 120 and 80 need 80: a width of 79 passes
        // through the one pixel of tolerance and 78 is reported. A minimum hint without a positive
        // width is ignored, and the preferred width counts alone.
        if (button->width() + 1 < needed)
            problems.push_back("clipped: " + name(button).toStdString() + " \"" + button->text().toStdString() + "\" is " +
                               std::to_string(button->width()) + " wide, needs " + std::to_string(needed));
    }
}

void checkTables(QWidget* window, std::vector<std::string>& problems)
{
    for (const QTableWidget* table : window->findChildren<QTableWidget*>()) {
        if (!seen(table)) continue;
        // This is the gap Qt's item delegate leaves on each side of a cell's text; the room below
        // subtracts it twice.
        const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->isColumnHidden(c)) continue;
            const int width = table->columnWidth(c);
            const QTableWidgetItem* header = table->horizontalHeaderItem(c);
            if (header && !header->text().isEmpty()) {
                // The header's own size hint already includes its margins, so it is compared with
                // the bare column width and without tolerance.
                const int needed = table->horizontalHeader()->sectionSizeHint(c);
                if (needed > width)
                    problems.push_back("cut off: " + name(table).toStdString() + " header \"" + header->text().toStdString() +
                                       "\" needs " + std::to_string(needed) + " of " + std::to_string(width));
            }
            for (int r = 0; r < table->rowCount(); ++r) {
                const QTableWidgetItem* item = table->item(r, c);
                if (!item || item->text().isEmpty()) continue;
                const QFontMetrics metrics(item->font());
                const int icon = item->icon().isNull() ? 0 : table->iconSize().width() + 4;
                // With a column of 100, a style margin of 2 and a 16 pixel icon, margin is 3 and
                // icon is 20, which leaves 74 for the text.
                const int room = width - 2 * margin - icon;
                // The height of 100000 never limits the wrapping, so the result is as tall as the
                // text needs. The width is kept at 1 or more, since a narrow column with an icon
                // can leave no room at all.
                const QRect wrapped = metrics.boundingRect(0, 0, std::max(1, room), 100000, Qt::TextWordWrap, item->text());
                // A wrapping cell that gives its whole text in a tooltip (a
                // check's note) may cut it once it shows its lines (two or three).
                const bool toolTipped = item->toolTip() == item->text();
                // Integer division counts whole lines only: a row 40 high with a line spacing of
                // 17 shows 2.
                const int shownLines = table->rowHeight(r) / metrics.lineSpacing();
                // Wrapping text is cut when it is taller than its row, which a full tooltip
                // excuses from two shown lines on, or when a single word is wider than the room,
                // which nothing excuses. Without wrapping the whole text must fit on one line,
                // tooltip or not.
                const bool cut = table->wordWrap()
                                     ? (wrapped.height() > table->rowHeight(r) && !(toolTipped && shownLines >= 2)) ||
                                           wrapped.width() > room
                                     : metrics.horizontalAdvance(item->text()) > room;
                if (cut)
                    problems.push_back("cut off: " + name(table).toStdString() + " cell (" + std::to_string(r) + ", " +
                                       std::to_string(c) + ") \"" + item->text().left(60).toStdString() + "\" in " +
                                       std::to_string(width) + " x " + std::to_string(table->rowHeight(r)));
            }
        }
    }
}

void checkCharts(QWidget* window, std::vector<std::string>& problems)
{
    for (const QChartView* view : window->findChildren<QChartView*>()) {
        if (!seen(view) || !view->chart() || !view->chart()->scene()) continue;
        // The scene also holds lines, backgrounds and other items without text. They leave text
        // empty, so neither test below applies to them. The position test compares scene
        // rectangles, because items nested at different depths share no other coordinates.
        for (const QGraphicsItem* item : view->chart()->scene()->items()) {
            if (!item->isVisible()) continue;
            QString text;
            if (const auto* t = dynamic_cast<const QGraphicsTextItem*>(item)) text = t->toPlainText();
            else if (const auto* s = dynamic_cast<const QGraphicsSimpleTextItem*>(item)) text = s->text();
            // Qt Charts cuts a label that does not fit with three dots.
            if (text.contains(QChar(0x2026)) || text.endsWith(QStringLiteral("...")))
                problems.push_back("elided chart text: " + name(view).toStdString() + " \"" + text.toStdString() + "\"");
            // A label pinned to a point must not run off the chart.
            if (!text.isEmpty() && !view->chart()->sceneBoundingRect().contains(item->sceneBoundingRect()))
                problems.push_back("chart text off the chart: " + name(view).toStdString() + " \"" + text.toStdString() + "\"");
        }
    }
}

// An empty result means that no check found anything. The order of the calls affects only the
// order of the messages.
std::vector<std::string> layoutProblems(QWidget* window)
{
    std::vector<std::string> problems;
    checkLabels(window, problems);
    checkButtons(window, problems);
    checkTables(window, problems);
    checkCharts(window, problems);
    return problems;
}

} // namespace

// The check itself, on a window built to fail it in each way.
TEST_F(PageLayoutTest, TheCheckFindsCutButtonsLabelsAxesAndOverlaps)
{
    QWidget window;
    window.resize(600, 400);
    auto* cut = new QLabel(QStringLiteral("A label far too long for its width"), &window);
    cut->setGeometry(10, 10, 60, 20);
    auto* button = new QPushButton(QStringLiteral("Run comparison"), &window);
    button->setGeometry(10, 40, 30, 30);
    auto* first = new QLabel(QStringLiteral("First"), &window);
    first->setGeometry(10, 80, 100, 20);
    auto* second = new QLabel(QStringLiteral("Second"), &window);
    // The two boxes share 90 by 15 pixels, and the shift of 10 to the right is small enough for
    // the texts themselves to cross.
    second->setGeometry(20, 85, 100, 20);
    auto* chart = new QChart;
    auto* axis = new QValueAxis;
    // The title of a left axis runs upwards, so its room is the height of a chart only 120 pixels
    // tall, and Qt Charts shortens it.
    axis->setTitleText(QStringLiteral("Isentropic efficiency total-to-static, percent of the ideal work"));
    chart->addAxis(axis, Qt::AlignLeft);
    auto* series = new QLineSeries;
    series->append(0, 0);
    series->append(1, 1);
    chart->addSeries(series);
    // A series can be attached to an axis only after both have been added to the same chart.
    series->attachAxis(axis);
    auto* view = new QChartView(chart, &window);
    view->setGeometry(150, 150, 200, 120);
    auto* pinned = new QGraphicsSimpleTextItem(QStringLiteral("Pinch"), chart);
    pinned->setPos(190, 40);  // runs past the chart's right edge
    // The counterexample: this label has ample room, and its text must not appear in any message.
    auto* fine = new QLabel(QStringLiteral("Fits"), &window);
    fine->setGeometry(400, 10, 150, 20);
    window.show();
    QTest::qWait(50);

    std::string all;
    // Joined into one string, the problems can be searched in any order and printed whole when an
    // expectation fails.
    for (const std::string& problem : layoutProblems(&window)) all += problem + "\n";
    EXPECT_NE(all.find("cut off: QLabel [] \"A label far too long"), std::string::npos) << all;
    EXPECT_NE(all.find("clipped: QPushButton [] \"Run comparison\""), std::string::npos) << all;
    EXPECT_NE(all.find("overlap: QLabel [] \"First\" and QLabel [] \"Second\""), std::string::npos) << all;
    EXPECT_NE(all.find("elided chart text"), std::string::npos) << all;
    EXPECT_NE(all.find("chart text off the chart: QChartView [] \"Pinch\""), std::string::npos) << all;
    EXPECT_EQ(all.find("Fits"), std::string::npos) << all;
}

TEST_F(PageLayoutTest, NoPageCutsOffOrOverlapsItsTexts)
{
    AppSettings::instance().setAcceptedAgreementVersion(AgreementSheet::currentVersion);
    MainWindow window;
    window.show();
    ContentView* content = window.contentView();
    CycleModel& cycle = content->cycleModel();
    cycle.calculate();
    ASSERT_TRUE(waitUntil([&] { return !cycle.running() && cycle.hasResults(); }));
    // Idle means that none of the four models is running. It says nothing about success, so the
    // recompressor step below also asks for a finished design.
    auto settled = [&] {
        return !cycle.running() && !content->compressorModel().running() && !content->turbineModel().running() &&
               !content->heatExchangerModel().running();
    };

    // The example plant's pages, then, for the same plant as a recompression
    // cycle, the compressor page designing the recompressor (its hot inlet
    // moves the two-phase chart's range) and the exchanger page (its larger
    // pressure drops).
    for (const bool recompression : {false, true}) {
        // Only the layout changes, and it is not set back, so this pass has to come after the one
        // for the example plant.
        if (recompression) {
            CycleInputs inputs = cycle.inputs();
            inputs.layout = CycleLayout::recompression;
            cycle.setInputs(inputs);
            cycle.calculate();
            ASSERT_TRUE(waitUntil([&] { return !cycle.running() && cycle.hasResults(); }));
        }
        for (UnitSystem units : allUnitSystems) {
            AppSettings::instance().setUnitSystem(units);
            for (AppModule module : allAppModules) {
                if (recompression && module != AppModule::compressor && module != AppModule::heatExchangers) continue;
                content->select(module);
                // The previous page left the window at its smallest size.
                window.resize(MainWindow::defaultWindowSize);
                // A machine page takes the cycle's duty and designs when shown.
                ASSERT_TRUE(waitUntil(settled));
                if (recompression && module == AppModule::compressor) {
                    content->compressorModel().setDuty(CompressorModel::Duty::recompressor);
                    content->compressorModel().takeDuty(cycle.results());
                    ASSERT_TRUE(waitUntil(settled));
                    // The example's small recompressor needs a faster shaft than the default limit.
                    CompressorInputs inputs = content->compressorModel().inputs();
                    // The inputs are copied after the duty has been taken, so writing them back
                    // changes only these two limits. A copy made earlier could put old duty values
                    // back.
                    inputs.maxRPM = 300000;
                    inputs.maxTipSpeed = 600;
                    content->compressorModel().setInputs(inputs);
                    content->compressorModel().runDesign();
                    ASSERT_TRUE(waitUntil([&] { return settled() && content->compressorModel().design(); }, 30000))
                        << content->compressorModel().errorMessage().value_or(QString()).toStdString();
                    // Makes sure the page measured next still shows the recompressor and was not
                    // switched to another duty during the design.
                    ASSERT_EQ(content->compressorModel().duty(), CompressorModel::Duty::recompressor);
                }
                QTest::qWait(100);
                for (const QSize size : {MainWindow::defaultWindowSize, MainWindow::minimumWindowSize}) {
                    window.resize(size);
                    QTest::qWait(50);
                    // Each of the page's own tabs in turn (the first one last, as it started).
                    std::vector<QAbstractButton*> tabs;
                    for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
                        if (b->objectName().startsWith(QStringLiteral("tab ")) && seen(b)) tabs.push_back(b);
                    // Tabs A, B, C become B, C, A, so the round ends on A and the next size starts
                    // from the same tab. The guard matters because begin() + 1 is invalid on an
                    // empty vector.
                    if (!tabs.empty()) std::rotate(tabs.begin(), tabs.begin() + 1, tabs.end());
                    // A null entry lets a page without tabs pass through the loop once, with no
                    // click.
                    if (tabs.empty()) tabs.push_back(nullptr);
                    for (QAbstractButton* tab : tabs) {
                        if (tab) {
                            tab->click();
                            QTest::qWait(30);
                        }
                        const std::string where = std::string(recompression ? "recompression " : "") + rawValue(units) + " " +
                                                  rawValue(module).toStdString() + " " + std::to_string(size.width()) + "x" +
                                                  std::to_string(size.height()) +
                                                  (tab ? " " + tab->text().toStdString() : std::string());
                        // ADD_FAILURE does not end the test, so one run lists the problems of all
                        // the pages, each with the place where it occurred.
                        for (const std::string& problem : layoutProblems(&window)) ADD_FAILURE() << where << ": " << problem;
                    }
                }
            }
        }
    }
}
