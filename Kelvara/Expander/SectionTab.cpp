/*
 * The constructor builds the fixed layout once, and setContent refills it for each design and unit
 * system. The number of warning lines grows to the largest yet needed and never shrinks; surplus
 * lines are hidden. Their hidden state therefore records which warnings are current, and
 * warningTexts relies on it.
 */
#include "Kelvara/Expander/SectionTab.hpp"

#include "Kelvara/Common/DisplayText.hpp"
#include "Kelvara/Common/MeridionalSketch.hpp"
#include "Kelvara/Common/Symbols.hpp"
#include "Kelvara/Common/TextStyles.hpp"
#include "Kelvara/Common/TrianglesView.hpp"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shared by the warning icon and its text, so that both keep one colour.
const QColor orange(205, 100, 0);

// Child widgets inherit a group box's font, so the content gets the body font explicitly and only
// the title keeps the headline style. Adding the content to the layout makes the group its parent
// and owner.
QGroupBox* box(const QString& title, QWidget* content)
{
    auto* group = new QGroupBox(title);
    group->setFont(textFont(TextStyle::headline));
    content->setFont(textFont(TextStyle::body, QFont::Normal));
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(content);
    group->setMinimumHeight(300);
    return group;
}

} // namespace

QString SectionTab::sketchTitle(TurbineKind kind)
{
    return kind == TurbineKind::bucket ? QStringLiteral("Wheel and nozzle section") : QStringLiteral("Meridional section");
}

SectionTab::SectionTab(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("sectionTab"));
    // The content follows the width of the viewport, which lets the wrapped labels break their
    // lines to fit instead of running off to the side.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_warnings = new QVBoxLayout;
    m_warnings->setSpacing(16);
    column->addLayout(m_warnings);

    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_sketch = new MeridionalSketchView;
    // This title only holds until the first setContent, which sets the one for the design's kind.
    m_sketchBox = box(sketchTitle(TurbineKind::radialInflow), m_sketch);
    m_triangles = new TrianglesView;
    m_trianglesBox = box(QStringLiteral("Velocity triangles"), m_triangles);
    // Equal stretch factors let the two boxes share the spare width evenly.
    row->addWidget(m_sketchBox, 1);
    row->addWidget(m_trianglesBox, 1);
    column->addLayout(row);

    m_method = new QLabel;
    m_method->setObjectName(QStringLiteral("methodNote"));
    m_method->setWordWrap(true);
    applyTextStyle(m_method, TextStyle::callout);
    applySecondaryForeground(m_method);
    column->addWidget(m_method);
    // The stretch takes up spare height, which keeps the sections at the top of a tall window.
    column->addStretch(1);
    setWidget(content);
}

void SectionTab::setContent(const TurbineDesign& design, UnitSystem units)
{
    // Warning lines are reused; only the missing ones are made.
    while (m_warningLines.size() < design.warnings.size()) {
        // With 2, then 3, then 1 warnings, this loop makes two lines, then one more, then none;
        // the last call shows the first line and hides the other two.
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        auto* icon = new QLabel;
        QPixmap pixmap = symbolIcon(QStringLiteral("exclamationmark.triangle")).pixmap(16, 16);
        // A painter cannot draw on a null pixmap, so a missing icon is left empty.
        if (!pixmap.isNull()) {
            QPainter p(&pixmap);
            // SourceIn keeps the alpha of the pixels already there and takes the colour from the
            // fill, so the symbol's shape turns orange and its background stays transparent.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), orange);
        }
        icon->setPixmap(pixmap);
        auto* text = new QLabel;
        text->setObjectName(QStringLiteral("warningText"));
        text->setWordWrap(true);
        // Plain text shows characters such as "<" in a warning literally instead of reading them
        // as markup.
        text->setTextFormat(Qt::PlainText);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, orange);
        text->setPalette(palette);
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        m_warnings->addWidget(line);
        m_warningLines.push_back(line);
    }
    for (std::size_t i = 0; i < m_warningLines.size(); ++i) {
        const bool present = i < design.warnings.size();
        // The label is found by the object name given when the line was made, and the result is
        // used unchecked. A new name must be changed there, here and in warningTexts.
        if (present) m_warningLines[i]->findChild<QLabel*>(QStringLiteral("warningText"))->setText(qtext(design.warnings[i]));
        m_warningLines[i]->setVisible(present);
    }
    m_sketchBox->setTitle(sketchTitle(design.inputs.kind));
    m_sketch->setProfile(design.profile);
    m_sketch->setUnits(units);
    m_triangles->setTriangles(design.triangles, units);
    m_method->setText(qtext(summary(design.inputs.kind)));
}

QStringList SectionTab::warningTexts() const
{
    QStringList texts;
    for (QWidget* line : m_warningLines) {
        // isHidden() reports the line's own state, whereas isVisible() would be false for every
        // line while the tab is not on screen.
        if (!line->isHidden()) texts << line->findChild<QLabel*>(QStringLiteral("warningText"))->text();
    }
    return texts;
}
