/*
 * Moves numbers between a text field and a model value through a NumberBinding, and builds the
 * bindings and the plain form rows around such fields. refresh reads the binding, formats the
 * number and puts it in the field; commit parses the typed text, writes it through the binding and
 * refreshes, so the field shows what the binding now reads. The line edit's modified flag is the
 * state they share: it marks text the user has typed but not yet committed. Parsing and formatting
 * are static and take a locale, so they work without a row.
 */
#include "Kelvara/Common/NumberRow.hpp"

#include "Kelvara/Common/TextStyles.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace NumberBindings {

double unitRead(Quantity quantity, UnitSystem units, double si)
{
    return toDisplay(units, quantity, si);
}

double unitWrite(Quantity quantity, UnitSystem units, double displayed)
{
    return fromDisplay(units, quantity, displayed);
}

double percentRead(double fraction)
{
    return fraction * 100.0;
}

double percentWrite(double percent, double upperPercent)
{
    // std::max(NaN, 0.0) is NaN, so NaN is caught first.
    if (std::isnan(percent)) return 0.0;
    // With an upper bound of 100, a typed 120 stores 1.0, 45 stores 0.45 and -5 stores 0.
    if (percent > upperPercent) return upperPercent / 100.0;
    return std::max(percent, 0.0) / 100.0;
}

double fuelPercentWrite(double percent)
{
    if (std::isnan(percent)) return 0.0;
    // Without an upper bound, a typed 150 stores 1.5.
    return std::max(percent, 0.0) / 100.0;
}

} // namespace NumberBindings

NumberBinding unitBinding(std::function<double()> get, std::function<void(double)> set,
                          Quantity quantity, std::function<UnitSystem()> units)
{
    // units() is called afresh in each of the three functions, so a change of unit system shows at
    // the next refresh. A typed number is converted with the system in force when it is written,
    // not the one in which it was shown.
    return {
        [get, quantity, units] { return NumberBindings::unitRead(quantity, units(), get()); },
        [set = std::move(set), quantity, units](double v) {
            set(NumberBindings::unitWrite(quantity, units(), v));
        },
        [quantity, units] { return QString::fromStdString(unitLabel(units(), quantity)); },
    };
}

NumberBinding plainBinding(std::function<double()> get, std::function<void(double)> set,
                           const QString& unitText)
{
    return {std::move(get), std::move(set), [unitText] { return unitText; }};
}

NumberBinding percentBinding(std::function<double()> get, std::function<void(double)> set,
                             double upperPercent, const QString& unitText)
{
    return {
        [get = std::move(get)] { return NumberBindings::percentRead(get()); },
        [set = std::move(set), upperPercent](double v) {
            set(NumberBindings::percentWrite(v, upperPercent));
        },
        [unitText] { return unitText; },
    };
}

NumberBinding fuelPercentBinding(std::function<double()> get, std::function<void(double)> set,
                                 const QString& unitText)
{
    return {
        [get = std::move(get)] { return NumberBindings::percentRead(get()); },
        [set = std::move(set)](double v) { set(NumberBindings::fuelPercentWrite(v)); },
        [unitText] { return unitText; },
    };
}

NumberBinding optionalValueBinding(std::function<std::optional<double>()> get,
                                   std::function<void(double)> set,
                                   std::function<double()> defaultValue, const QString& unitText)
{
    // Reading never stores the default, so the value stays absent until write is called. The test
    // is for presence, not for zero: a stored 0 is shown as 0.
    return {
        [get = std::move(get), defaultValue = std::move(defaultValue)] {
            const std::optional<double> value = get();
            return value ? *value : defaultValue();
        },
        std::move(set),
        [unitText] { return unitText; },
    };
}

NumberRow::NumberRow(const QString& label, NumberBinding binding, QWidget* parent)
    : NumberRow(label, std::move(binding), Metrics{}, parent)
{
}

// binding.read must be callable already, because the constructor ends with a refresh. unitText may
// be left empty.
NumberRow::NumberRow(const QString& label, NumberBinding binding, Metrics metrics, QWidget* parent)
    : QWidget(parent)
    , m_binding(std::move(binding))
    , m_metrics(metrics)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Adding the inner layout first ties it to this widget, so the labels and the field added to
    // it later become children of the row and are deleted with it.
    column->addLayout(row);

    m_label = new QLabel(label);
    m_label->setFixedWidth(m_metrics.labelWidth);
    // A label longer than its column wraps rather than being cut off.
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_label);

    m_field = new QLineEdit;
    m_field->setPlaceholderText(label);
    m_field->setAccessibleName(label);
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setMinimumWidth(60);
    m_label->setBuddy(m_field);
    // The field takes all the spare width; the label and unit columns are fixed, so fields in
    // stacked rows with equal metrics line up.
    row->addWidget(m_field, 1);

    m_unit = new QLabel;
    m_unit->setFixedWidth(m_metrics.unitWidth);
    m_unit->setWordWrap(m_metrics.unitWraps);
    m_unit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyTextStyle(m_unit, TextStyle::callout);
    applySecondaryForeground(m_unit);
    row->addWidget(m_unit);

    m_message = new QLabel;
    m_message->setWordWrap(true);
    applyTextStyle(m_message, TextStyle::caption);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC0, 0x1C, 0x28));
    m_message->setPalette(palette);
    m_message->setVisible(false);
    column->addWidget(m_message);

    // Qt emits returnPressed before editingFinished, so Return commits here
    // and the later editingFinished finds nothing left to commit.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // commit also returns true when nothing was typed, so Return on an untouched field still
        // emits submitted. Rejected text stops it.
        if (commit()) emit submitted();
    });
    connect(m_field, &QLineEdit::editingFinished, this, [this] { commit(); });
    // textEdited fires for the user's edits but not for setText, so the refresh after a rejection
    // leaves its message standing until the next keystroke.
    connect(m_field, &QLineEdit::textEdited, this, [this] { showMessage(QString()); });

    refresh();
}

void NumberRow::refresh()
{
    m_unit->setText(m_binding.unitText ? m_binding.unitText() : QString());
    // Both conditions are needed: modified text in a field without focus is replaced by the
    // binding's value.
    if (m_field->hasFocus() && m_field->isModified()) return;
    const QString shown = formatNumber(m_binding.read(), m_metrics.significantDigits);
    // setText also clears the modified flag, so untouched text is never
    // written back (a rounded display value would otherwise replace the
    // stored one).
    if (m_field->text() != shown || m_field->isModified()) m_field->setText(shown);
}

bool NumberRow::commit()
{
    if (!m_field->isModified()) return true;
    const QString typed = m_field->text();
    const std::optional<double> value = parseNumber(typed);
    // The flag must be cleared before refresh, which would otherwise return early while the field
    // has focus and leave the rejected or unrounded text in place.
    m_field->setModified(false);
    if (!value) {
        const QString kept = formatNumber(m_binding.read(), m_metrics.significantDigits);
        showMessage(typed.trimmed().isEmpty()
                        ? QStringLiteral("Enter a number; the value stays %1.").arg(kept)
                        : QStringLiteral("“%1” is not a number; the value stays %2.").arg(typed.trimmed(), kept));
        refresh();
        emit rejected(typed);
        return false;
    }
    showMessage(QString());
    m_binding.write(*value);
    refresh();
    // The signal carries the number as typed, even where the binding stored another: 120 in a
    // percentBinding bounded at 100 stores 1.0 but is reported as 120.
    emit committed(*value);
    return true;
}

QString NumberRow::label() const
{
    return m_label->text();
}

QString NumberRow::text() const
{
    return m_field->text();
}

QString NumberRow::unitText() const
{
    return m_unit->text();
}

QString NumberRow::message() const
{
    // isVisibleTo asks whether the label would show along with the row, so the message can be read
    // even while the window itself is hidden.
    return m_message->isVisibleTo(const_cast<NumberRow*>(this)) ? m_message->text() : QString();
}

void NumberRow::showMessage(const QString& message)
{
    m_message->setText(message);
    // A hidden label takes no room in the column, so the row grows just while a message is shown.
    m_message->setVisible(!message.isEmpty());
}

std::optional<double> NumberRow::parseNumber(const QString& text, const QLocale& locale)
{
    QString trimmed = text.trimmed();
    trimmed.replace(QChar(0x2212), QLatin1Char('-'));  // typographic minus
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    // The locale goes first because the same text can mean two numbers: in a German locale "1.234"
    // is 1234 with a grouping point, whereas the C locale would read 1.234.
    double value = locale.toDouble(trimmed, &ok);
    if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
    // QLocale accepts texts such as "inf" and "nan" as numbers, so a successful conversion still
    // needs the finite check.
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString NumberRow::formatNumber(double value, int significantDigits, const QLocale& locale)
{
    if (!std::isfinite(value)) return QStringLiteral("—");
    // Zero has no logarithm and must leave before log10 is taken. Negative zero compares equal and
    // so loses its sign here.
    if (value == 0.0) return QStringLiteral("0");
    const int digits = std::max(1, significantDigits);
    // The count of digits before the decimal point, zero or negative for small numbers: 1234.5
    // gives 4 and 0.05 gives -1.
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value)))) + 1;
    if (magnitude > largestWholeDigits) {
        // A mistyped 1e30 reads "1e+30", not as a 31-digit integer.
        QString text = locale.toString(value, 'e', digits - 1);
        const qsizetype exponentAt = text.indexOf(locale.exponential(), 0, Qt::CaseInsensitive);
        const QString point = locale.decimalPoint();
        const qsizetype pointAt = text.lastIndexOf(point, exponentAt);
        if (exponentAt > 0 && pointAt >= 0) {
            // Cuts the zeros between the point and the exponent. With six digits 1e30 starts as
            // "1.00000e+30"; as no decimals survive, the point goes too.
            qsizetype end = exponentAt;
            while (end > pointAt + point.size() && text.at(end - 1) == locale.zeroDigit().at(0)) --end;
            if (end == pointAt + point.size()) end = pointAt;
            text.remove(end, exponentAt - end);
        }
        return text.replace(QLatin1Char('E'), QLatin1Char('e'));
    }
    // Six digits leave 2 decimals for 1234.5 and 7 for 0.05. The cap of 30 means that far smaller
    // numbers print as zero.
    const int decimals = std::clamp(digits - magnitude, 0, 30);
    double shown = value;
    // Fixed notation cannot drop digits left of the point, so they are rounded here: 1234567 at
    // six digits has scale 10 and becomes 1234570.
    if (digits < magnitude) {
        const double scale = std::pow(10.0, magnitude - digits);
        shown = std::round(value / scale) * scale;
    }
    QString text = locale.toString(shown, 'f', decimals);
    if (decimals > 0) {
        const QString point = locale.decimalPoint();
        const qsizetype pointAt = text.lastIndexOf(point);
        if (pointAt >= 0) {
            // The scan stops at the point, so zeros of the whole part survive: "100.000" becomes
            // "100".
            qsizetype end = text.size();
            while (end > pointAt + point.size() && text.at(end - 1) == locale.zeroDigit().at(0)) --end;
            if (end == pointAt + point.size()) end = pointAt;
            text.truncate(end);
        }
    }
    // A value that rounds to zero at this precision prints without its sign.
    if (text == locale.negativeSign() + locale.zeroDigit()) text = locale.zeroDigit();
    return text;
}

namespace FormRows {

// The returned row has no parent, so the caller has to place it in a layout or own it; the control
// becomes a child of the row.
QWidget* labelledRow(const QString& label, QWidget* control, int labelWidth)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label);
    title->setFixedWidth(labelWidth);
    title->setWordWrap(true);
    if (auto* picker = qobject_cast<QComboBox*>(control)) {
        // Long entries must not widen the column...
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(8);
        // ...nor be cut ("Steam (atmospheric, superheated)"): a picker's
        // label takes only the room of its text, the picker the rest.
        const int textWidth = title->fontMetrics().horizontalAdvance(label) + 12;
        // A text 60 wide gets a 72 wide label instead of the full column; one wider than the
        // column keeps labelWidth and wraps.
        title->setFixedWidth(std::min(labelWidth, textWidth));
    }
    title->setBuddy(control);
    layout->addWidget(title);
    layout->addWidget(control, 1);
    control->setAccessibleName(label);
    return row;
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    applyTextStyle(label, TextStyle::caption);
    applySecondaryForeground(label);
    return label;
}

void selectData(QComboBox* picker, const QVariant& value)
{
    // Blocks the picker's signals until the function returns, so showing a model value does not
    // run the handlers that react to a user's choice.
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace FormRows
