/*
 * Builds a scrolling form with a group of editable option rows above a group of read-only
 * statement lines. One static table of label, unit, read and write functions drives the rows, so a
 * row holds no option value of its own: it reads from and writes to the cycle model through its
 * binding. The rows are made once in the constructor, while the statement lines are thrown away
 * and rebuilt on each setBasis, which also makes the rows read the model again.
 */
#include "Kelvara/PID/BasisView.hpp"

#include "Kelvara/Common/NumberRow.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Cycle/CycleModel.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

const std::array<BasisView::Option, 5>& BasisView::options()
{
    // Each pair converts between stored and shown units and must stay its own inverse. A typed
    // margin of 10 % is stored as 0.1 and shown as 10 again; a fill time of 0.5 min is first
    // raised to 1 and stored as 60 s.
    static const std::array<Option, 5> table{{
        {"Pipe length per line", "m", [](const PlantOptions& o) { return o.pipeLengthPerLine; },
         [](PlantOptions& o, double v) { o.pipeLengthPerLine = std::max(v, 0.5); }},
        {"Maximum ambient", "°C", [](const PlantOptions& o) { return o.ambientMax - 273.15; },
         [](PlantOptions& o, double v) { o.ambientMax = v + 273.15; }},
        {"Design-pressure margin", "%", [](const PlantOptions& o) { return o.designPressureMargin * 100; },
         [](PlantOptions& o, double v) { o.designPressureMargin = std::max(v, 0.0) / 100; }},
        {"Design-temperature margin", "K", [](const PlantOptions& o) { return o.designTemperatureMargin; },
         [](PlantOptions& o, double v) { o.designTemperatureMargin = std::max(v, 0.0); }},
        {"Fill / let-down time", "min", [](const PlantOptions& o) { return o.fillTime / 60; },
         [](PlantOptions& o, double v) { o.fillTime = std::max(v, 1.0) * 60; }},
    }};
    return table;
}

BasisView::BasisView(CycleModel& model, QWidget* parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("basis"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto* optionsBox = new QGroupBox(QStringLiteral("Plant design options"));
    optionsBox->setFont(textFont(TextStyle::headline));
    auto* rows = new QVBoxLayout(optionsBox);
    rows->setContentsMargins(6, 6, 6, 6);
    rows->setSpacing(8);
    NumberRow::Metrics metrics;
    metrics.labelWidth = 200;
    metrics.significantDigits = 6;
    // The bindings below keep a reference to the option, which stays valid because the table is
    // static. Iterating over a temporary copy would leave the rows with dangling references.
    for (const Option& option : options()) {
        // The write goes through updatePlantOptions instead of a local copy, so the model sees the
        // edit as one change of one field and the other options keep their current values.
        NumberBinding binding{
            [this, &option] { return option.shown(m_model.plantOptions()); },
            [this, &option](double v) { m_model.updatePlantOptions([&](PlantOptions& o) { option.store(o, v); }); },
            [&option] { return QString::fromUtf8(option.unit); },
        };
        auto* row = new NumberRow(QString::fromUtf8(option.label), binding, metrics);
        row->setFont(textFont(TextStyle::body, QFont::Normal));
        row->field()->setFixedWidth(100);
        row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        rows->addWidget(row, 0, Qt::AlignLeft);
        m_rows.push_back(row);
    }
    column->addWidget(optionsBox);

    auto* basisBox = new QGroupBox(QStringLiteral("Design basis and methods"));
    basisBox->setFont(textFont(TextStyle::headline));
    m_statements = new QVBoxLayout(basisBox);
    m_statements->setContentsMargins(6, 6, 6, 6);
    m_statements->setSpacing(8);
    column->addWidget(basisBox);
    column->addStretch(1);
    setWidget(content);
}

void BasisView::refreshRows()
{
    for (NumberRow* row : m_rows) row->refresh();
}

void BasisView::setBasis(const std::vector<std::string>& basis)
{
    refreshRows();
    // The text label's parent is the line widget, which also owns the icon and the layout, so
    // deleting it removes the whole line from the column. The stored pointers dangle from here
    // until the list is cleared.
    for (QLabel* label : m_statementTexts) delete label->parentWidget();
    m_statementTexts.clear();
    QIcon seal = symbolIcon(QStringLiteral("checkmark.seal"));
    // The platform's apply icon stands in when the symbol yields no icon.
    if (seal.isNull()) seal = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const int iconSize = fontMetrics().height();
    for (const std::string& statement : basis) {
        auto* line = new QWidget;
        line->setFont(textFont(TextStyle::body, QFont::Normal));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* icon = new QLabel;
        icon->setPixmap(seal.pixmap(iconSize, iconSize));
        auto* text = new QLabel(QString::fromStdString(statement));
        text->setObjectName(QStringLiteral("basisStatement"));
        // Statements are shown literally; with automatic format detection a text containing tags
        // could be rendered as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        m_statements->addWidget(line);
        m_statementTexts.push_back(text);
    }
}

QStringList BasisView::statements() const
{
    QStringList list;
    for (const QLabel* label : m_statementTexts) list << label->text();
    return list;
}
