/*
 * Fills a table with one row per design check and draws the status symbol that leads it. setChecks
 * turns each check into five cells, with value, limit and note texts in the requested units, and
 * hands them to the base table in one call. Only then does it add the spoken status to the
 * finished items. The icons are tinted once and shared by all tables.
 */
#include "Kelvara/Common/ChecksTable.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/Symbols.hpp"

#include <QHeaderView>
#include <QPainter>

namespace {

QIcon statusIcon(bool ok)
{
    // Built on the first call rather than at program start, because a QPixmap needs the GUI
    // application to exist.
    static const auto make = [](const QString& symbol, const QColor& colour) {
        QPixmap pixmap = symbolIcon(symbol).pixmap(16, 16);
        if (pixmap.isNull()) return QIcon();
        QPainter painter(&pixmap);
        // SourceIn keeps the symbol's own transparency and replaces its colour, so the fill below
        // tints the shape and not the whole square.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        painter.end();
        return QIcon(pixmap);
    };
    static const QIcon pass = make(ChecksTable::symbolName(true), ChecksTable::passColour);
    static const QIcon review = make(ChecksTable::symbolName(false), ChecksTable::reviewColour);
    return ok ? pass : review;
}

} // namespace

QString ChecksTable::symbolName(bool ok)
{
    return ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

ChecksTable::ChecksTable(QWidget* parent)
    : ResultTable({{QString(), 22, 22},
                   {QStringLiteral("Check"), 180, 260},
                   {QStringLiteral("Value"), 100, 150},
                   {QStringLiteral("Limit"), 120, 200},
                   {QStringLiteral("Note"), 150, 320}},
                  parent)
{
    setObjectName(QStringLiteral("checksTable"));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    setIconSize(QSize(14, 14));
}

void ChecksTable::setChecks(const std::vector<MechanicalCheck>& checks, UnitSystem units)
{
    std::vector<std::vector<ResultCell>> rows;
    rows.reserve(checks.size());
    for (const MechanicalCheck& check : checks) {
        ResultCell status;
        status.icon = statusIcon(check.ok);
        ResultCell value{qtext(check.valueIn(units))};
        value.bold = true;
        ResultCell note{qtext(check.noteIn(units))};
        note.secondary = true;
        note.maximumLines = noteLines;
        rows.push_back({status, ResultCell{qtext(check.name)}, value, ResultCell{qtext(check.limitIn(units))}, note});
    }
    // The loop below pairs row r with checks[r], so the rows must be in place, in the order of
    // `checks`, before it runs.
    setRows(rows);
    // The status is read from the icon alone; say it for screen readers and tests.
    for (int r = 0; r < rowCount(); ++r)
        item(r, 0)->setData(Qt::AccessibleTextRole, checks[static_cast<std::size_t>(r)].ok ? QStringLiteral("passed")
                                                                                           : QStringLiteral("to review"));
}
