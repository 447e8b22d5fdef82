/*
 * Shows mechanical checks as table rows led by a coloured status icon. setChecks turns each check
 * into five cells, passes them to setRows and then writes the spoken status onto the first cell,
 * so that last step needs the rows to be in place already. The two icons are made once by
 * statusIcon and shared.
 */
#include "Kelvara/Common/MechanicalTable.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/Symbols.hpp"

#include <QHeaderView>
#include <QPainter>

namespace {

QIcon statusIcon(bool ok)
{
    static const auto make = [](const QString& symbol, const QColor& colour) {
        QPixmap pixmap = symbolIcon(symbol).pixmap(16, 16);
        if (pixmap.isNull()) return QIcon();
        QPainter painter(&pixmap);
        // SourceIn keeps the symbol's transparency and replaces its colour, so the fill tints only
        // the drawn shape.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(pixmap.rect(), colour);
        // The painter has to let go of the pixmap before it is copied into the icon.
        painter.end();
        return QIcon(pixmap);
    };
    // Made at the first call and not at program start, because a QPixmap needs the GUI application
    // to exist.
    static const QIcon pass = make(QStringLiteral("checkmark.circle.fill"), MechanicalTable::passColour);
    static const QIcon review = make(QStringLiteral("exclamationmark.triangle.fill"), MechanicalTable::reviewColour);
    return ok ? pass : review;
}

} // namespace

MechanicalTable::MechanicalTable(QWidget* parent)
    : ResultTable({{QString(), 22, 22},
                   {QStringLiteral("Check"), 180, 260},
                   {QStringLiteral("Value"), 120, 190},
                   {QStringLiteral("Limit"), 120, 200},
                   {QStringLiteral("Note"), 150, 300}},
                  parent)
{
    setObjectName(QStringLiteral("mechanicalTable"));
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    setIconSize(QSize(14, 14));
}

void MechanicalTable::setChecks(const std::vector<MechanicalCheck>& checks)
{
    std::vector<std::vector<ResultCell>> rows;
    rows.reserve(checks.size());
    for (const MechanicalCheck& check : checks) {
        ResultCell status;
        status.icon = statusIcon(check.ok);
        status.text = QString();
        ResultCell value{qtext(check.value)};
        value.bold = true;
        ResultCell note{qtext(check.note)};
        note.secondary = true;
        note.maximumLines = 2;
        // One row per check, in the given order: the loop after setRows looks up checks by row
        // number.
        rows.push_back({status, ResultCell{qtext(check.name)}, value, ResultCell{qtext(check.limit)}, note});
    }
    setRows(rows);
    // The status is read from the icon alone; say it for screen readers and tests.
    for (int r = 0; r < rowCount(); ++r)
        item(r, 0)->setData(Qt::AccessibleTextRole, checks[static_cast<std::size_t>(r)].ok ? QStringLiteral("passed")
                                                                                           : QStringLiteral("to review"));
}
