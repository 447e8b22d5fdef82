// The result tables' widths and heights as the table is resized: the last
// column (the checks' notes, the stations' Mach numbers) fills what the other
// columns leave and never gets narrower than its minimum or its text, and a
// note keeps the lines it needs at the width it has.
#include "Kelvara/Common/ChecksTable.hpp"

#include "Kelvara/Common/tests/TestSupport.hpp"
#include "Kelvara/Compressor/CompressorStationTable.hpp"
#include "Kelvara/Expander/StationTable.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

namespace {

class ChecksTableTest : public AppTest {};

int otherColumns(const QTableWidget& table)
{
    int sum = 0;
    for (int c = 0; c + 1 < table.columnCount(); ++c) sum += table.columnWidth(c);
    return sum;
}

std::vector<MechanicalCheck> checks()
{
    return {{"Maximum tip speed", "240 m/s", "450 m/s", true, ""},
            {"Axial thrust (unbalanced)", "14.8 kN", "Thrust bearing / balance piston", false,
             "Back-face cavity pressure unbalanced: size a balance piston or a thrust bearing for the full load before "
             "the mechanical layout is frozen"}};
}

TEST_F(ChecksTableTest, NoteColumnFillsTheTableAndItsRowsGrowAsItNarrows)
{
    ChecksTable table;
    table.setChecks(checks());
    table.show();
    const int last = table.columnCount() - 1;
    int previousHeight = 0;
    // Wide, just wide enough for the note's minimum, then too narrow.
    for (int width : {1400, 1000, 900, 500}) {
        SCOPED_TRACE(width);
        table.resize(width, 300);
        QApplication::processEvents();
        const int room = table.viewport()->width() - otherColumns(table);
        if (room >= 150) {
            EXPECT_EQ(table.columnWidth(last), room);  // ends at the visible edge: nothing to scroll to
        } else {
            EXPECT_EQ(table.columnWidth(last), 150);  // its minimum; the table scrolls
        }
        // The note wraps over as many lines as its width needs, up to three.
        const int lines = table.fontMetrics()
                              .boundingRect(0, 0, table.columnWidth(last) - 8, 10000, Qt::TextWordWrap,
                                            table.cellText(1, last))
                              .height() /
                          table.fontMetrics().lineSpacing();
        EXPECT_EQ(table.rowHeight(1), std::min(3, std::max(1, lines)) * table.fontMetrics().lineSpacing() + 10);
        EXPECT_GE(table.rowHeight(1), previousHeight);
        previousHeight = table.rowHeight(1);
        EXPECT_EQ(table.rowHeight(0), table.fontMetrics().lineSpacing() + 10);
    }
    EXPECT_GT(previousHeight, table.fontMetrics().lineSpacing() + 10);  // the narrow table shows more than one line
}

TEST_F(ChecksTableTest, LastColumnGrowsToItsTitleAndTextInALargerFont)
{
    // A larger font than the columns' ideal widths were chosen for, as on a
    // screen with bigger system fonts.
    QFont large = QApplication::font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    TurbineStation s;
    s.name = "4 Volute exit (total)";
    s.r = 0.03566;
    s.p = 2.4781e7;
    s.T = 347.6;
    s.rho = 711.6;
    s.cm = 301.6;
    s.U = 0;
    s.a = 1364;

    CompressorStationTable compressor;
    StationTable expander;
    for (QTableWidget* table : std::initializer_list<QTableWidget*>{&compressor, &expander}) {
        SCOPED_TRACE(table->objectName().toStdString());
        table->setFont(large);
        table->horizontalHeader()->setFont(large);
        if (table == &compressor) compressor.setStations({s}, UnitSystem::us);
        else expander.setStations({s}, UnitSystem::us);
        table->resize(600, 200);  // narrower than the columns: the table scrolls
        table->show();
        QApplication::processEvents();
        const int last = table->columnCount() - 1;
        const QString text = table->item(0, last)->text();
        const QString title = table->horizontalHeaderItem(last)->text();
        EXPECT_GE(table->columnWidth(last), QFontMetrics(table->item(0, last)->font()).horizontalAdvance(text) + 8) << text.toStdString();
        EXPECT_GE(table->columnWidth(last), table->horizontalHeader()->fontMetrics().horizontalAdvance(title) + 8);
        EXPECT_GT(table->horizontalScrollBar()->maximum(), 0);
    }
}

} // namespace
