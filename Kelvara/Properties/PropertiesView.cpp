/*
 * Computes carbon dioxide properties from two chosen inputs and shows them as a table, a phase
 * diagram and a saturation table. The inputs are kept in SI units in m_firstSI and m_secondSI, and
 * display units come in only when text is made. Choosing an input pair, submitting a field or
 * pressing Calculate ends in calculate(), which leaves either m_result or m_error set and passes
 * on to showResults(). A change of unit system runs refreshUnits() instead, which rewrites the
 * texts from the stored state without solving again.
 */
#include "Kelvara/Properties/PropertiesView.hpp"

#include "EngineeringUnits/EngineeringFormat.hpp"
#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/AppSettings.hpp"
#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Properties/SaturationTableView.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Ties an input pair to its title and to the labels, quantities and starting values of its two
// fields.
struct PairRow {
    InputPair pair;
    const char* title;
    InputPairInfo info;
};

// The reference points into a static table and stays valid for the whole run. A pair that is not
// in the table gets the first row rather than an error.
const PairRow& pairRow(InputPair pair)
{
    // The last two numbers of a row are the SI defaults, in the order of the labels: 823.15 and
    // 25e6 are 823.15 K (550 °C) and 25 MPa, while 500000 is 500 kJ/kg.
    static const PairRow rows[] = {
        {InputPair::temperaturePressure, "Temperature & pressure",
         {"Temperature", Quantity::temperature, "Pressure", Quantity::pressure, 823.15, 25e6}},
        {InputPair::pressureEnthalpy, "Pressure & enthalpy",
         {"Pressure", Quantity::pressure, "Enthalpy", Quantity::specificEnergy, 8e6, 500000}},
        {InputPair::pressureEntropy, "Pressure & entropy",
         {"Pressure", Quantity::pressure, "Entropy", Quantity::specificEntropy, 8e6, 2000}},
        {InputPair::enthalpyEntropy, "Enthalpy & entropy",
         {"Enthalpy", Quantity::specificEnergy, "Entropy", Quantity::specificEntropy, 900000, 2500}},
        {InputPair::temperatureQuality, "Temperature & quality (sat.)",
         {"Temperature", Quantity::temperature, QStringLiteral("Vapor quality (0–1)"), Quantity::dimensionless, 288.15, 0.5}},
        {InputPair::pressureQuality, "Pressure & quality (sat.)",
         {"Pressure", Quantity::pressure, QStringLiteral("Vapor quality (0–1)"), Quantity::dimensionless, 5e6, 0.5}},
    };
    for (const PairRow& r : rows)
        if (r.pair == pair) return r;
    return rows[0];
}

// Converts before formatting, so the digits are counted in the unit the reader sees.
QString shown(UnitSystem units, Quantity quantity, double si, int digits)
{
    return QString::fromStdString(EngineeringFormat::format(toDisplay(units, quantity, si), digits));
}

QString unitOf(UnitSystem units, Quantity quantity) { return QString::fromStdString(unitLabel(units, quantity)); }

QString phaseName(CO2Phase phase) { return QString::fromStdString(std::string(rawValue(phase))); }

} // namespace

// The title is both the picker's text and the key that inputPairFromRaw() looks for, so rewording
// a title also changes which stored or passed text is recognised. The view points at a string
// literal and does not dangle.
std::string_view rawValue(InputPair pair) { return pairRow(pair).title; }

// The match is exact, case and spaces included. Unknown text gives no value, unlike pairRow(),
// which falls back to the first row.
std::optional<InputPair> inputPairFromRaw(std::string_view text)
{
    for (InputPair p : allInputPairs)
        if (rawValue(p) == text) return p;
    return std::nullopt;
}

InputPairInfo inputPairInfo(InputPair pair) { return pairRow(pair).info; }

// Takes SI values in the order of the labels in pairRow(). Both are plain doubles, so swapping
// them would still compile and would solve a different state. Exceptions from the solver pass
// through to the caller; calculate() turns them into the error line.
CO2State solveInputPair(InputPair pair, double first, double second)
{
    switch (pair) {
    case InputPair::temperaturePressure: return CO2::stateTP(first, second);
    case InputPair::pressureEnthalpy: return CO2::statePH(first, second);
    case InputPair::pressureEntropy: return CO2::statePS(first, second);
    case InputPair::enthalpyEntropy: return CO2::stateHS(first, second);
    case InputPair::temperatureQuality: return CO2::stateTX(first, second);
    case InputPair::pressureQuality: return CO2::statePX(first, second);
    }
    // Reached only by a value outside the listed pairs, and then treated like the first table row,
    // as in pairRow(). Without a default label the compiler can warn when a new pair has no case.
    return CO2::stateTP(first, second);
}

// Properties that the state does not carry are left out instead of shown as blank, so the number
// of rows and the position of a property vary from state to state.
std::vector<PropertyRow> PropertiesView::propertyRows(const CO2State& S, UnitSystem units)
{
    std::vector<PropertyRow> rows;
    auto add = [&](const char* name, const char* symbol, double value, Quantity q) {
        // The id is new on every call, so it tells rows apart within one list but cannot match a
        // property across two calculations.
        rows.push_back({QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromUtf8(name),
                        QString::fromUtf8(symbol), shown(units, q, value, 6), unitOf(units, q)});
    };
    add("Temperature", "T", S.T, Quantity::temperature);
    add("Pressure", "p", S.p, Quantity::pressure);
    add("Density", "ρ", S.rho, Quantity::density);
    add("Specific volume", "v", 1 / S.rho, Quantity::specificVolume);
    add("Enthalpy", "h", S.h, Quantity::specificEnergy);
    add("Entropy", "s", S.s, Quantity::specificEntropy);
    add("Internal energy", "u", S.u, Quantity::specificEnergy);
    // Heat capacity has the same dimension as specific entropy, J/(kg·K), and so borrows its unit
    // and conversion.
    if (S.cp) add("Isobaric heat capacity", "cₚ", *S.cp, Quantity::specificEntropy);
    if (S.cv) add("Isochoric heat capacity", "cᵥ", *S.cv, Quantity::specificEntropy);
    if (S.cp && S.cv) add("Heat capacity ratio", "γ", *S.cp / *S.cv, Quantity::dimensionless);
    if (S.speedOfSound) add("Speed of sound", "w", *S.speedOfSound, Quantity::speed);
    // Z = p / (ρ·R·T) with the specific gas constant of CO₂ in J/(kg·K). At the critical point
    // given below, 7377300 / (467.6 · 188.924 · 304.1282) is about 0.275. All values must be SI
    // here, since the constant is.
    add("Compressibility factor", "Z", S.p / (S.rho * 188.92405782348476 * S.T), Quantity::dimensionless);
    if (S.viscosity) {
        add("Viscosity", "μ", *S.viscosity, Quantity::viscosity);
        add("Kinematic viscosity", "ν", *S.viscosity / S.rho, Quantity::kinematicViscosity);
    }
    if (S.conductivity) add("Thermal conductivity", "k", *S.conductivity, Quantity::conductivity);
    // Needs all three values; cp·μ/k is dimensionless only while they are in SI, before any
    // conversion for display.
    if (S.cp && S.viscosity && S.conductivity)
        add("Prandtl number", "Pr", *S.cp * *S.viscosity / *S.conductivity, Quantity::dimensionless);
    if (S.jouleThomson) add("Joule-Thomson coefficient", "μJT", *S.jouleThomson, Quantity::jouleThomson);
    return rows;
}

// The SI sentence is fixed text and the other is converted from 200000 J/kg, 1000 J/(kg·K) and
// 273.15 K. Both describe one state, so a change to one branch has to be made in the other.
QString PropertiesView::methodText(UnitSystem units)
{
    // The IIR reference state is defined in SI; US customary shows the same state converted.
    const QString state = units == UnitSystem::si
                              ? QStringLiteral("h = 200 kJ/kg and s = 1 kJ/(kg·K) for saturated liquid at 0 °C.")
                              : QStringLiteral("h = ") + quantityText(200000, Quantity::specificEnergy, units, 3)
                                    + QStringLiteral(" and s = ") + quantityText(1000, Quantity::specificEntropy, units, 3)
                                    + QStringLiteral(" for saturated liquid at ")
                                    + quantityText(273.15, Quantity::temperature, units, 3) + QLatin1Char('.');
    return QString::fromUtf8(
               "Thermodynamic properties from the Span–Wagner reference equation of state for carbon dioxide "
               "(1996); viscosity from the Laesecke–Muzny reference correlation (2017); thermal conductivity from "
               "the Huber et al. reference correlation (2016) with the Olchowy–Sengers critical enhancement. "
               "Enthalpy and entropy follow the IIR reference state: ")
           + state;
}

// The constants are in SI: 304.1282 K is 30.9782 °C and 7377300 Pa is 7.3773 MPa, so six digits
// keep them whole.
QString PropertiesView::criticalPointText(UnitSystem units)
{
    auto part = [&](double si, Quantity q) { return shown(units, q, si, 6) + " " + unitOf(units, q); };
    return "Critical point: " + part(304.1282, Quantity::temperature) + ", " + part(7377300, Quantity::pressure) + ", " +
           part(467.6, Quantity::density);
}

// Read from the settings on each call and not kept in a member, so no part of the page can hold an
// outdated unit system.
UnitSystem PropertiesView::units() const
{
    return AppSettings::instance().unitSystem();
}

// Builds the widgets first and connects most signals afterwards, because the handlers use widgets
// from several sections. The last three calls bring the finished page to its first result.
PropertiesView::PropertiesView(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QString::fromUtf8("CO₂ Properties"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Toolbar: the unit system, stored for the whole application.
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(24, 8, 24, 0);
    toolbar->addStretch();
    toolbar->addWidget(new QLabel(QStringLiteral("Units")));
    auto* unitGroup = new QButtonGroup(this);
    // Button 0 is SI and button 1 US; refreshUnits() relies on the same order.
    for (int i = 0; i < 2; ++i) {
        const UnitSystem u = i == 0 ? UnitSystem::si : UnitSystem::us;
        auto* b = new QToolButton;
        b->setText(QString::fromStdString(rawValue(u)));
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("Display units"));
        unitGroup->addButton(b, i);
        toolbar->addWidget(b);
        m_unitButtons[static_cast<size_t>(i)] = b;
        // A click only stores the setting. The page itself follows through unitSystemChanged, as
        // it does when the setting is changed elsewhere. setChecked() does not emit clicked, so
        // refreshUnits() cannot start a loop.
        connect(b, &QToolButton::clicked, this, [u] {
            AppSettings::instance().setUnitSystem(u);
        });
    }
    outer->addLayout(toolbar);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // With the bar always there, the content keeps its width when the result rows come and go and
    // the page height changes.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    // 1. Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(QStringLiteral("Carbon dioxide thermophysical properties"));
    applyTextStyle(title, TextStyle::title2, QFont::Bold);
    m_critical = new QLabel;
    applySecondaryForeground(m_critical);
    header->addWidget(title);
    header->addWidget(m_critical);
    column->addLayout(header);

    // 2. State definition and results.
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(20);
    auto* stateBox = new QGroupBox(QStringLiteral("State definition"));
    stateBox->setFixedWidth(340);
    auto* stateColumn = new QVBoxLayout(stateBox);
    stateColumn->setSpacing(12);
    stateColumn->setContentsMargins(8, 8, 8, 8);
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("Inputs")));
    m_pairPicker = new QComboBox;
    for (InputPair p : allInputPairs) m_pairPicker->addItem(QString::fromUtf8(std::string(rawValue(p)).c_str()));
    pickerRow->addWidget(m_pairPicker, 1);
    stateColumn->addLayout(pickerRow);
    // A layout of its own holds the place between picker and button while buildInputRows()
    // replaces the fields.
    m_inputLayout = new QVBoxLayout;
    m_inputLayout->setSpacing(12);
    stateColumn->addLayout(m_inputLayout);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    m_calculate = new QPushButton(QStringLiteral("Calculate"));
    m_calculate->setDefault(true);
    m_calculate->setToolTip(QStringLiteral("Ctrl+Return"));
    buttonRow->addWidget(m_calculate);
    stateColumn->addLayout(buttonRow);
    // Icon and text share one widget, so a single setVisible() hides or shows both.
    m_errorLine = new QWidget;
    auto* errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel;
    icon->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle")).pixmap(16, 16));
    icon->setAlignment(Qt::AlignTop);
    m_errorText = new QLabel;
    m_errorText->setWordWrap(true);
    m_errorText->setStyleSheet(QStringLiteral("color: #c62828;"));
    applyTextStyle(m_errorText, TextStyle::callout);
    errorRow->addWidget(icon);
    errorRow->addWidget(m_errorText, 1);
    stateColumn->addWidget(m_errorLine);
    stateColumn->addStretch();
    boxes->addWidget(stateBox, 0, Qt::AlignTop);

    auto* resultsBox = new QGroupBox(QStringLiteral("Results"));
    auto* resultsOuter = new QVBoxLayout(resultsBox);
    m_resultsHost = new QWidget;
    m_resultsLayout = new QVBoxLayout(m_resultsHost);
    m_resultsLayout->setContentsMargins(8, 8, 8, 8);
    m_resultsLayout->setSpacing(8);
    m_placeholder = new QLabel(QStringLiteral("Enter a state and press Calculate."));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setMinimumHeight(200);
    applySecondaryForeground(m_placeholder);
    m_phaseLabel = new QLabel;
    // showResults() writes this line with markup.
    m_phaseLabel->setTextFormat(Qt::RichText);
    m_resultsLayout->addWidget(m_placeholder);
    m_resultsLayout->addWidget(m_phaseLabel);
    // Holds only the property rows, so showResults() can empty it without touching the placeholder
    // or the phase line.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(18);
    m_grid->setVerticalSpacing(5);
    m_resultsLayout->addLayout(m_grid);
    m_resultsLayout->addStretch();
    resultsOuter->addWidget(m_resultsHost);
    boxes->addWidget(resultsBox, 1, Qt::AlignTop);
    column->addLayout(boxes);

    // 3. Phase diagram.
    auto* diagramBox = new QGroupBox(QStringLiteral("Phase diagram"));
    auto* diagramColumn = new QVBoxLayout(diagramBox);
    diagramColumn->setContentsMargins(8, 8, 8, 8);
    auto* kindRow = new QHBoxLayout;
    auto* kindGroup = new QButtonGroup(this);
    auto* kindBar = new QWidget;
    kindBar->setFixedWidth(320);
    auto* kindLayout = new QHBoxLayout(kindBar);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->setSpacing(0);
    // setChartKind() and refreshUnits() take button 0 for pressureEnthalpy, so the order of
    // allChartKinds must agree with that.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton;
        b->setText(QString::fromUtf8(std::string(rawValue(allChartKinds[static_cast<size_t>(i)])).c_str()));
        b->setCheckable(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        kindGroup->addButton(b, i);
        kindLayout->addWidget(b);
        m_chartButtons[static_cast<size_t>(i)] = b;
        const ChartKind kind = allChartKinds[static_cast<size_t>(i)];
        connect(b, &QToolButton::clicked, this, [this, kind] { setChartKind(kind); });
    }
    kindRow->addWidget(kindBar);
    kindRow->addStretch();
    diagramColumn->addLayout(kindRow);
    // Starts without a state; the calculate() at the end of the constructor supplies one if it
    // succeeds.
    m_diagram = new PhaseDiagramView(m_chartKind, std::nullopt, units());
    m_diagram->setFixedHeight(360);
    diagramColumn->addWidget(m_diagram);
    column->addWidget(diagramBox);

    // 4. Saturation table.
    m_saturation = new SaturationTableView(units());
    m_saturation->setFixedHeight(320);
    column->addWidget(m_saturation);

    // 5. Method note.
    auto* note = new QVBoxLayout;
    note->setSpacing(4);
    auto* noteTitle = new QLabel(QStringLiteral("Method and validation"));
    applyTextStyle(noteTitle, TextStyle::headline);
    auto* method = new QLabel(methodText(units()));
    m_method = method;
    method->setWordWrap(true);
    applyTextStyle(method, TextStyle::callout);
    auto* validation = new QLabel(QStringLiteral(
        "Validation: 191 single-phase points and 9 saturation points agree with the reference implementation "
        "to better than 1 part per million (automated test suite)."));
    validation->setWordWrap(true);
    applyTextStyle(validation, TextStyle::callout);
    applySecondaryForeground(validation);
    note->addWidget(noteTitle);
    note->addWidget(method);
    note->addWidget(validation);
    column->addLayout(note);
    column->addStretch();

    connect(m_calculate, &QPushButton::clicked, this, &PropertiesView::calculate);
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Whenever the page is shown in its window, the sidebar's focus included.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &PropertiesView::calculate);
    // Connected after the picker is filled: adding the first item already changes the index, and
    // the handler would then run before the diagram and the result widgets exist. The range check
    // also covers -1, which a combo box reports when nothing is selected.
    connect(m_pairPicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(allInputPairs.size()))
            applyPairDefaults(allInputPairs[static_cast<size_t>(index)]);
    });
    // Naming this page as the context ends the connection when the page is destroyed, while the
    // settings object lives on.
    connect(&AppSettings::instance(), &AppSettings::unitSystemChanged, this, [this] { refreshUnits(); });

    // The order counts: calculate() takes its values from the rows, so they must exist first.
    // refreshUnits() runs while there is no result yet and sets the texts and checked buttons that
    // calculate() does not touch.
    buildInputRows();
    refreshUnits();
    calculate();
}

// Label and quantity are fixed when a row is made, so a new pair needs new rows. The old ones are
// deleted at once, so this must not be reached from a row's own `submitted` signal; calculate(),
// which that signal runs, does not come here.
void PropertiesView::buildInputRows()
{
    delete m_firstRow;
    delete m_secondRow;
    const InputPairInfo info = inputPairInfo(m_pair);
    NumberRow::Metrics metrics;
    metrics.labelWidth = 130;
    metrics.unitWidth = 80;
    metrics.significantDigits = 10;
    auto unitsNow = [this] { return units(); };
    // The row edits m_firstSI through two lambdas, with conversion by the pair's quantity in
    // between. The unit system is passed as a function, not as a value, so refresh() can show the
    // same number in new units without a new row.
    m_firstRow = new NumberRow(info.firstLabel,
                               unitBinding([this] { return m_firstSI; }, [this](double v) { m_firstSI = v; },
                                           info.firstQuantity, unitsNow),
                               metrics);
    m_secondRow = new NumberRow(info.secondLabel,
                                unitBinding([this] { return m_secondSI; }, [this](double v) { m_secondSI = v; },
                                            info.secondQuantity, unitsNow),
                                metrics);
    m_inputLayout->addWidget(m_firstRow);
    m_inputLayout->addWidget(m_secondRow);
    connect(m_firstRow, &NumberRow::submitted, this, &PropertiesView::calculate);
    connect(m_secondRow, &NumberRow::submitted, this, &PropertiesView::calculate);
}

// Resets the values to the pair's defaults even when the pair is already chosen. The picker
// signals only a real change of index, hence the direct call in the other case; doing both would
// calculate twice.
void PropertiesView::setPair(InputPair pair)
{
    const int index = static_cast<int>(std::find(allInputPairs.begin(), allInputPairs.end(), pair) - allInputPairs.begin());
    if (m_pairPicker->currentIndex() != index) m_pairPicker->setCurrentIndex(index); // runs applyPairDefaults
    else applyPairDefaults(pair);
}

// Values typed for the pair before are dropped. Pressure & enthalpy, for instance, starts again at
// 8e6 Pa and 500000 J/kg.
void PropertiesView::applyPairDefaults(InputPair pair)
{
    m_pair = pair;
    const InputPairInfo info = inputPairInfo(pair);
    m_firstSI = info.firstDefault;
    m_secondSI = info.secondDefault;
    // Must come between the new values and calculate(): that commits the fields, and an old row
    // would write its text, read as the old quantity, over the new default.
    buildInputRows();
    calculate();
}

void PropertiesView::calculate()
{
    // Whatever is typed in a field counts, as if the field had been left.
    if (m_firstRow) m_firstRow->commit();
    if (m_secondRow) m_secondRow->commit();
    try {
        // If the solver throws, nothing is assigned and the last result is still there, which is
        // why the handler clears it.
        m_result = solveInputPair(m_pair, m_firstSI, m_secondSI);
        m_error.reset();
    } catch (const std::exception& e) {
        m_result.reset();
        // A UnitMessageError carries a message that can be worded again in other units; from other
        // exceptions only the fixed text is available.
        const auto* typed = dynamic_cast<const UnitMessageError*>(&e);
        m_error = typed ? typed->unitMessage() : UnitMessage(e.what());
    }
    // Passed on after a failure too, so that the diagram does not keep the last good state.
    m_diagram->setState(m_result);
    showResults();
}

// Serves clicks and callers in code alike. A clicked button is already checked, but a call from
// code has to check it, and this does not emit clicked again.
void PropertiesView::setChartKind(ChartKind kind)
{
    m_chartKind = kind;
    const size_t i = kind == ChartKind::pressureEnthalpy ? 0 : 1;
    m_chartButtons[i]->setChecked(true);
    m_diagram->setKind(kind);
}

// Worded on each call from the stored message, so an error on display changes its units along with
// the rest of the page.
std::optional<QString> PropertiesView::errorMessage() const
{
    if (!m_error) return std::nullopt;
    return messageText(*m_error, units());
}

// Only texts change: inputs and result stay in SI, so switching back and forth adds no rounding to
// them.
void PropertiesView::refreshUnits()
{
    const UnitSystem u = units();
    m_unitButtons[u == UnitSystem::si ? 0 : 1]->setChecked(true);
    m_unitButtons[u == UnitSystem::si ? 1 : 0]->setChecked(false);
    m_chartButtons[m_chartKind == ChartKind::pressureEnthalpy ? 0 : 1]->setChecked(true);
    m_critical->setText(criticalPointText(u));
    if (m_method) m_method->setText(methodText(u));
    if (m_firstRow) m_firstRow->refresh();
    if (m_secondRow) m_secondRow->refresh();
    m_diagram->setUnits(u);
    m_saturation->setUnits(u);
    showResults();
}

// Rebuilds the result area from m_result and m_error; it may be called at any time, also before
// the first calculation.
void PropertiesView::showResults()
{
    const std::optional<QString> error = errorMessage();
    m_errorLine->setVisible(error.has_value());
    m_errorText->setText(error.value_or(QString()));

    // takeAt() only detaches the layout item, so the label and the item are each deleted here. The
    // remaining items move up, which is why index 0 is taken until nothing is left.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared before the early return, so shownRows() is empty after a failed calculation instead
    // of repeating old values.
    m_rowsShown.clear();
    // After a failure the placeholder comes back next to the error line.
    m_placeholder->setVisible(!m_result);
    m_phaseLabel->setVisible(m_result.has_value());
    if (!m_result) return;

    const UnitSystem u = units();
    // phaseLine() builds the same words without markup, so the two must be changed together.
    QString line = QStringLiteral("<span style='color:gray'>Phase:</span> <b>%1</b>").arg(phaseName(m_result->phase));
    // Shown only for states that have a quality.
    if (m_result->quality)
        line += QString::fromUtf8(" · quality ") + QString::fromStdString(EngineeringFormat::format(*m_result->quality, 4));
    m_phaseLabel->setText(line);

    // Kept as a member so that shownRows() returns exactly the rows on display.
    m_rowsShown = propertyRows(*m_result, u);
    const QFont mono = textFont(TextStyle::body, std::nullopt, FontDesign::monospaced);
    for (int r = 0; r < static_cast<int>(m_rowsShown.size()); ++r) {
        const PropertyRow& row = m_rowsShown[static_cast<size_t>(r)];
        auto* name = new QLabel(row.name);
        auto* symbol = new QLabel(row.symbol);
        QFont italic = symbol->font();
        italic.setItalic(true);
        symbol->setFont(italic);
        applySecondaryForeground(symbol);
        auto* value = new QLabel(row.value);
        // Equal-width digits, set flush right, make the values easier to compare down the column.
        value->setFont(mono);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* unit = new QLabel(row.unit);
        applySecondaryForeground(unit);
        for (QLabel* l : {name, symbol, value, unit}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_grid->addWidget(name, r, 0);
        m_grid->addWidget(symbol, r, 1);
        m_grid->addWidget(value, r, 2);
        m_grid->addWidget(unit, r, 3);
    }
    // Column 4 holds no widget and takes the spare width, which keeps the four used columns
    // together at the left.
    m_grid->setColumnStretch(4, 1);
}

// Plain-text form of the phase label, empty while there is no result.
QString PropertiesView::phaseLine() const
{
    if (!m_result) return QString();
    QString line = "Phase: " + phaseName(m_result->phase);
    if (m_result->quality)
        line += QString::fromUtf8(" · quality ") + QString::fromStdString(EngineeringFormat::format(*m_result->quality, 4));
    return line;
}

std::vector<PropertyRow> PropertiesView::shownRows() const { return m_rowsShown; }

// The label keeps its text while hidden, so the result decides whether there is a placeholder to
// report.
QString PropertiesView::placeholderText() const { return m_result ? QString() : m_placeholder->text(); }
