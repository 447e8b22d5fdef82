/*
 * Builds a read-only text page: a heading, then one word-wrapped label for each explanatory
 * paragraph. The constructor walks the list from paragraphs() once, so the page follows that list
 * in order and length. The text is fixed and not derived from the solver, so it has to be edited
 * by hand when the model it describes changes.
 */
#include "Kelvara/OffDesign/MethodTab.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>

// The list is a function-local static: it is built on the first call and lives until the program
// ends, so callers may keep the reference. A paragraph added here appears on the tab without a
// change to the constructor.
const QStringList& MethodTab::paragraphs()
{
    // Inside one QStringLiteral the adjacent pieces are joined with nothing between them, so a
    // piece that ends between two words has to carry its own trailing space.
    static const QStringList texts{
        QStringLiteral("Hardware is fixed at the design point: compressor map, turbine flow capacity, heat-exchanger "
                       "conductances (UA) and pressure losses."),
        QStringLiteral("Compressor: its own speed lines (from the compressor design) turned into isentropic head against "
                       "inlet volume flow, scaled between speeds by the fan laws, so the map follows changes of inlet "
                       "density near the critical point. Surge and choke margins are read from the lines."),
        QStringLiteral("Turbine: Stodola cone law for the flow it passes (fixed nozzle area), efficiency falling "
                       "parabolically with the blade-to-jet speed ratio U/c."),
        QStringLiteral("Exchangers: each one rated (not sized) at its design UA, scaled with flow as each side's film "
                       "coefficient \u221d flow^0.8, with real CO\u2082 properties along 14 segments; pressure drops scale "
                       "with flow^1.8 and inverse pressure."),
        QStringLiteral("Solution: the CO\u2082 flow is found where the turbine swallows exactly what the compressor "
                       "delivers at the pressure it makes; heater, recuperator and cooler are iterated inside, and the "
                       "cooling flow is adjusted to hold the compressor inlet temperature when that is selected."),
        QStringLiteral("Recompression: the recompressor has its own map (designed for its duty, or taken from the "
                       "Compressor page). The split is the one at which both compressors deliver the same pressure; the "
                       "high- and low-temperature recuperators are rated together (HT: full flow both sides; LT: full "
                       "flow hot, main-compressor flow cold) and only the main-compressor flow passes the cooler."),
        QStringLiteral("Split shaft: a drive turbine (turbine inlet \u2192 intermediate pressure) and a power turbine "
                       "(\u2192 exhaust) in series, each with its own Stodola flow capacity and efficiency curve. The "
                       "compressor spool speed is solved where the drive turbine's power equals the compressors'; the "
                       "speed setting then applies to the power turbine and generator only."),
        QStringLiteral("Control strategies at part load hold the turbine inlet and compressor inlet temperatures and "
                       "change one variable: low-side pressure (inventory), turbine bypass fraction, throttle \u0394P, or "
                       "shaft speed (single shaft: compressor and turbine together; split shaft: power turbine)."),
        QStringLiteral("Validation: at the design conditions the model reproduces the cycle design point (also for "
                       "recompression and the split shaft); the part-load ranking (inventory and speed best, throttling "
                       "worse, bypass worst) and the strong effect of compressor inlet temperature match published sCO\u2082 "
                       "studies (Harwick 2014; Sandia and NETL STEP). Dynamics (start-up, trips, control loops) are on the "
                       "Transients page."),
    };
    return texts;
}

MethodTab::MethodTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("methodTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    // The labels are created without a parent. The layout is already installed on the tab, so
    // addWidget() makes them its children and Qt deletes them with it.
    auto* title = new QLabel(heading);
    applyTextStyle(title, TextStyle::headline);
    stack->addWidget(title);
    for (const QString& paragraph : paragraphs()) {
        // The bullet is added only here, which keeps the strings of paragraphs() bare.
        auto* text = new QLabel(QStringLiteral("\u2022 ") + paragraph);
        // The paragraph labels share this name, so findChildren() with it returns them and leaves
        // the heading out.
        text->setObjectName(QStringLiteral("paragraph"));
        // With wrapping on, the height a label needs depends on the width it gets.
        text->setWordWrap(true);
        // Plain text switches off Qt's guess at rich text, so a character such as "<" would show
        // as written.
        text->setTextFormat(Qt::PlainText);
        text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum); // never cut
        applyTextStyle(text, TextStyle::callout, QFont::Normal);
        stack->addWidget(text);
    }
}
