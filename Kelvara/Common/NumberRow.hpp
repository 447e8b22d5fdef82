#pragma once
// One numeric input: a label, a number field and a unit text. The row holds
// no value of its own; it reads and writes a model field through a
// NumberBinding that converts between the stored value (SI, a fraction or a
// percentage) and the number the user sees.
//
// Typed text is committed on Return and when the field loses focus; Return
// commits first and then emits `submitted`, so a calculation started from it
// always sees the typed value. Text that is not a number never reaches the
// binding: the field shows the last stored value again, with a message.
#include "EngineeringUnits/Quantity.hpp"
#include "EngineeringUnits/UnitSystem.hpp"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// The link between a row and the value it edits, in display terms.
struct NumberBinding {
    std::function<double()> read;       // the value to show, in display units
    std::function<void(double)> write;  // stores a typed display value
    std::function<QString()> unitText;  // the text after the field (may be empty)
};

// The conversion rules of the bindings, free of any widget.
namespace NumberBindings {

// Stored SI value -> display value.
double unitRead(Quantity quantity, UnitSystem units, double si);
// Display value -> SI value (fromDisplay): temperatures undo their offset,
// every other quantity applies its factor the other way round, so a whole
// number typed in bar, kJ/kg or kW gives the exact SI value.
double unitWrite(Quantity quantity, UnitSystem units, double displayed);
// A fraction shown in per cent.
double percentRead(double fraction);
// Per cent typed -> fraction: above `upperPercent` stores exactly
// upperPercent / 100, below 0 and NaN store 0.
double percentWrite(double percent, double upperPercent);
// Per cent typed -> mole fraction: below 0 and NaN store 0; no upper bound.
double fuelPercentWrite(double percent);

} // namespace NumberBindings

// A stored SI value of `quantity`, shown in `units()` with its unit label.
NumberBinding unitBinding(std::function<double()> get, std::function<void(double)> set,
                          Quantity quantity, std::function<UnitSystem()> units);
// The value as stored (a fraction, a percentage, kW, hours, a price).
NumberBinding plainBinding(std::function<double()> get, std::function<void(double)> set,
                           const QString& unitText);
// A stored fraction shown in per cent, bounded to 0 … upperPercent.
NumberBinding percentBinding(std::function<double()> get, std::function<void(double)> set,
                             double upperPercent, const QString& unitText);
// A stored mole fraction shown in per cent, bounded below by 0 only.
NumberBinding fuelPercentBinding(std::function<double()> get, std::function<void(double)> set,
                                 const QString& unitText = QStringLiteral("%"));
// An optional value: shows `defaultValue()` while absent; a typed value makes
// it present.
NumberBinding optionalValueBinding(std::function<std::optional<double>()> get,
                                   std::function<void(double)> set,
                                   std::function<double()> defaultValue, const QString& unitText);

class NumberRow : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int labelWidth = 130;      // points
        int unitWidth = 78;        // points
        int significantDigits = 6; // at most, in the shown number
        bool unitWraps = false;    // a unit text longer than its column takes two lines
    };

    NumberRow(const QString& label, NumberBinding binding, QWidget* parent = nullptr);
    NumberRow(const QString& label, NumberBinding binding, Metrics metrics, QWidget* parent = nullptr);

    // Shows the binding's value and unit text again. Text the user is typing
    // (focus in the field, not yet committed) is left alone.
    void refresh();

    // Commits the typed text now, as leaving the field would. Returns false
    // when the text was rejected.
    bool commit();

    QString label() const;
    QString text() const;       // the number field's text
    QString unitText() const;   // the unit label's text
    QString message() const;    // the rejection message; empty when none is shown
    QLineEdit* field() const { return m_field; }

    // Typed text -> number: the user's decimal separator (and grouping) first,
    // then a "." decimal point; surrounding blanks are ignored. Empty text,
    // anything else and non-finite numbers give none.
    static std::optional<double> parseNumber(const QString& text, const QLocale& locale = QLocale());

    // `value` with at most `significantDigits` significant digits in fixed
    // notation, with the locale's decimal and grouping separators and no
    // trailing zeros; "—" for a non-finite value.
    static QString formatNumber(double value, int significantDigits, const QLocale& locale = QLocale());
    // Whole numbers with more digits than this show in exponent form.
    static constexpr int largestWholeDigits = 15;

signals:
    // Return was pressed and the typed text (if any) was committed.
    void submitted();
    // A typed value was written through the binding (display units).
    void committed(double value);
    // Typed text was not a number; the field shows the stored value again.
    void rejected(const QString& text);

private:
    void showMessage(const QString& message);

    NumberBinding m_binding;
    Metrics m_metrics;
    QLabel* m_label = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_unit = nullptr;
    QLabel* m_message = nullptr;
};

// The other pieces of the input forms, laid out like the number rows.
namespace FormRows {

// A picker (or any control) after a label in the 130-point label column.
QWidget* labelledRow(const QString& label, QWidget* control, int labelWidth = 130);

// A caption: caption font, secondary colour, wrapping inside the column.
QLabel* caption(const QString& text = QString());

// Shows the entry whose data equals `value`, or no entry when none does,
// without emitting the picker's change signals.
void selectData(QComboBox* picker, const QVariant& value);

} // namespace FormRows
