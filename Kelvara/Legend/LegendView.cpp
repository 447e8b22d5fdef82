/*
 * Builds the page that shows the Legend's compiled-in content in three parts: component cards,
 * dictionary rows and footnote points. A part is created on first display; the components and the
 * dictionary queue small maker functions that a zero-interval timer runs in batches, while the
 * footnotes are built in one go. Part, section and search changes end in applyFilter, which never
 * rebuilds anything but shows or hides the widgets recorded by the makers, by testing the content
 * they came from. Pictures are looked up lazily at paint time and kept per pixel size. The setters
 * also bring the matching toolbar control into line, so a call from code and a click by the user
 * leave the same state.
 */
#include "Kelvara/Legend/LegendView.hpp"

#include "Kelvara/Common/Resources.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

// The drawn pictures of the component guide live in their own resource file;
// Q_INIT_RESOURCE has to be called outside any namespace.
static void registerLegendResources()
{
    Q_INIT_RESOURCE(legend);
}

namespace {

// Can be called repeatedly and from several threads: the flag lets the legend resource register
// once, and later callers wait until that is done. Code that reads a picture or symbol calls this
// first, so it also works before a LegendView exists.
void initLegendResources()
{
    initKelvaraResources();
    static std::once_flag once;
    std::call_once(once, registerLegendResources);
}

// Passes the length explicitly, so the text is taken whole instead of being measured up to a null
// byte.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Narrower than QChar::isSpace: line breaks and non-breaking spaces do not count, so legendQuery
// leaves them in the query.
bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whether the lower-cased query occurs in the lower-cased texts joined by
// single blanks.
bool matches(const QString& query, std::initializer_list<const std::string*> texts)
{
    // An empty query matches everything, which is how a cleared search field brings all entries
    // back. The caller must pass the query already lower-cased, because only the joined text is
    // lowered here; "Pump" would never be found, "pump" would.
    if (query.isEmpty()) return true;
    QString joined;
    bool first = true;
    for (const std::string* text : texts) {
        if (!first) joined += QLatin1Char(' ');
        // Joining the fields lets a query run across a field boundary: with the texts "Gas cooler"
        // and "Rejects heat", the query "cooler rejects" matches.
        joined += fromUtf8(*text);
        first = false;
    }
    return joined.toLower().contains(query);
}

// ---- picture look-up ---------------------------------------------------

std::optional<QImage> readPicture(const QString& path, const QString& extension, const QSize& fillSize)
{
    // A drawing is rasterised large enough to cover fillSize, so it need not be enlarged later. A
    // 300 × 200 drawing asked to fill 480 × 480 is rendered at 720 × 480; with an empty fillSize
    // it keeps its default size.
    if (extension == QLatin1String("svg")) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return std::nullopt;
        QSize size = renderer.defaultSize();
        if (size.isEmpty()) return std::nullopt;
        if (!fillSize.isEmpty()) size = size.scaled(fillSize, Qt::KeepAspectRatioByExpanding);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so it must be filled before painting. White
        // also gives drawings with a transparent ground the same backdrop under light and dark
        // palettes.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        renderer.render(&painter);
        return image;
    }
    // Photographs are decoded at their own size and fillSize is ignored; LegendImage scales them
    // when painting.
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

// ---- drawing helpers ---------------------------------------------------

QColor cardBackground(const QPalette& palette)
{
    // Moves away from the window colour in the direction that stays visible: a light window is
    // darkened, a dark one lightened. A grey of 240 becomes about 226, since darker(106) divides
    // the brightness by 1.06.
    const QColor window = palette.color(QPalette::Window);
    return window.lightness() > 128 ? window.darker(106) : window.lighter(125);
}

QColor chooseColour(const QPalette& palette)
{
    // Uses the same limit as cardBackground, so a lightness of exactly 128 counts as dark in both
    // and the bright green lands on the lightened card.
    const bool dark = palette.color(QPalette::Window).lightness() <= 128;
    return dark ? QColor(0x5c, 0xd0, 0x6e) : QColor(0x1e, 0x7b, 0x34);
}

QColor avoidColour(const QPalette& palette)
{
    // Same dark test as in chooseColour; the two labels must switch together to stay readable on
    // the same card.
    const bool dark = palette.color(QPalette::Window).lightness() <= 128;
    return dark ? QColor(0xff, 0xa2, 0x3a) : QColor(0xb8, 0x56, 0x00);
}

const QColor placeholderOrange(0xff, 0x95, 0x00);

// A wrapping label of fixed text that remembers its height for each width.
// Layouts ask a wrapping label for its height many times over while the page
// settles, and each answer lays the whole text out anew; with a few hundred
// long texts on the page that dominated the time to open it.
class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text, Qt::TextFormat format = Qt::PlainText)
    {
        setTextFormat(format);
        setWordWrap(true);
        setText(text);
    }

    int heightForWidth(int width) const override
    {
        // The key is the width alone, so whatever else affects the height has to be settled before
        // a layout first asks. Text and margins are therefore set right after construction;
        // changing them later would leave old heights in use.
        if (const auto it = m_heights.constFind(width); it != m_heights.constEnd()) return *it;
        const int height = QLabel::heightForWidth(width);
        m_heights.insert(width, height);
        return height;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        // Cleared before the base class handles the event, so that a height asked for during that
        // handling is already measured with the new font or style.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.clear();
        QLabel::changeEvent(event);
    }

private:
    mutable QHash<int, int> m_heights;
};

// The label has no parent yet; the layout it is added to passes it to its widget. It is plain
// text, so characters such as "<" in the content appear as written.
QLabel* textLabel(const QString& text, TextStyle style, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* label = new WrappedLabel(text);
    applyTextStyle(label, style, weight);
    return label;
}

void makeSelectable(QLabel* label)
{
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A title of a section, group or footnote, with the given space above it.
QLabel* titleLabel(const QString& text, int marginAbove)
{
    QLabel* label = textLabel(text, TextStyle::title3, QFont::Bold);
    label->setContentsMargins(0, marginAbove, 0, 0);
    return label;
}

// One run of rich text: the bold label in its colour, then the text.
QString labelledRun(const QString& label, const QColor& labelColour, const QString& text)
{
    // An invalid colour, such as a default-constructed QColor, leaves the style out and the label
    // takes the normal text colour.
    const QString colour = labelColour.isValid() ? QStringLiteral(" style=\"color:%1\"").arg(labelColour.name())
                                                 : QString();
    // The pre-wrap style keeps the blank after "Function: " and the double blank in footnote
    // headings, which HTML would otherwise collapse. Both texts are escaped, and the
    // three-argument arg() replaces all places in one pass, so a "%2" inside the content is not
    // taken for a placeholder.
    return QStringLiteral("<span style=\"white-space:pre-wrap\"><b%1>%2</b>%3</span>")
        .arg(colour, label.toHtmlEscaped(), text.toHtmlEscaped());
}

// The card's background: a rounded rectangle a step off the window colour.
class CardFrame : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The palette is read at each paint, so the card follows a palette change without being
        // rebuilt.
        painter.setBrush(cardBackground(palette()));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
};

// The thumbnail button: the picture is its label, with no frame of its own.
class ThumbnailButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return {240, 160}; }

protected:
    // The picture child paints the label, and the focus ring over it.
    void paintEvent(QPaintEvent*) override {}
    void focusInEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusInEvent(event);
        // The focus ring is drawn by the LegendImage child, which asks its parent for hasFocus().
        // The child therefore has to repaint when the button gains focus, and likewise when it
        // loses it.
        for (QWidget* child : findChildren<QWidget*>()) child->update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QAbstractButton::focusOutEvent(event);
        for (QWidget* child : findChildren<QWidget*>()) child->update();
    }
};

// The three-part segmented control.
class SegmentButton : public QToolButton {
public:
    SegmentButton(const QString& text, bool first, bool last)
        : m_first(first)
        , m_last(last)
    {
        setText(text);
        setCheckable(true);
        // paintEvent draws the whole button, so this does not change its look. It makes
        // QToolButton repaint when the pointer enters or leaves, which the hover shade below
        // depends on.
        setAutoRaise(true);
        setToolButtonStyle(Qt::ToolButtonTextOnly);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reachable with Tab, but a click does not take the focus, so the cursor stays in the
        // search field while the user switches parts.
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Leaves 14 pixels on each side of the text and 5 above and below, as the text is drawn
        // centred.
        return {metrics.horizontalAdvance(text()) + 28, metrics.height() + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& pal = palette();
        // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside
        // the widget; on the edge itself, half of the line would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal r = 6;
        QPainterPath path;
        // Round only the outer corners of the control.
        path.moveTo(box.left() + (m_first ? r : 0), box.top());
        // The outline runs clockwise. Where a corner is rounded, the line stops r short and an arc
        // inside a 2r square closes the gap; angles count anticlockwise from three o'clock, so the
        // sweep of -90 from 90 leads from the top edge to the right edge.
        path.lineTo(box.right() - (m_last ? r : 0), box.top());
        if (m_last) path.arcTo(box.right() - 2 * r, box.top(), 2 * r, 2 * r, 90, -90);
        path.lineTo(box.right(), box.bottom() - (m_last ? r : 0));
        if (m_last) path.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r, 0, -90);
        path.lineTo(box.left() + (m_first ? r : 0), box.bottom());
        if (m_first) path.arcTo(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r, 270, -90);
        path.lineTo(box.left(), box.top() + (m_first ? r : 0));
        if (m_first) path.arcTo(box.left(), box.top(), 2 * r, 2 * r, 180, -90);
        path.closeSubpath();

        QColor fill = isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button);
        // Only an unchecked segment reacts to the pointer; the checked one keeps the plain
        // highlight colour, against which its text colour is chosen.
        if (!isChecked() && underMouse()) fill = fill.darker(105);
        painter.fillPath(path, fill);
        painter.setPen(QPen(pal.color(QPalette::Mid), 1));
        painter.drawPath(path);
        painter.setPen(isChecked() ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus()) {
            QPen focus(pal.color(QPalette::Highlight), 1, Qt::DotLine);
            painter.setPen(focus);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect().adjusted(3, 3, -4, -4));
        }
    }

private:
    bool m_first;
    bool m_last;
};

// The sheet with one component's picture, 900 × 600, and "Close".
class EnlargedSheet : public QDialog {
public:
    EnlargedSheet(const LegendComponent& component, QWidget* parent)
        : QDialog(parent)
    {
        setWindowTitle(fromUtf8(component.name));
        // Together with open() this blocks input to the view while the sheet is up, yet control
        // returns to the caller at once.
        setModal(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(10);
        QLabel* title = textLabel(fromUtf8(component.name), TextStyle::title2, QFont::Bold);
        title->setObjectName(QStringLiteral("sheetTitle"));
        layout->addWidget(title);
        auto* image = new LegendImage(fromUtf8(component.image));
        image->setFixedSize(900, 600);
        layout->addWidget(image);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* close = new QPushButton(QStringLiteral("Close"));
        close->setObjectName(QStringLiteral("closeButton"));
        // Return then closes the sheet as well.
        close->setDefault(true);
        buttons->addWidget(close);
        layout->addLayout(buttons);
        // Escape rejects the dialog, exactly as the button does.
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        // The dialog takes exactly the size its contents need and cannot be resized, in keeping
        // with the fixed picture size.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

} // namespace

// ---- content derived for the page ---------------------------------------

QStringList legendSections()
{
    // Each title is taken at its first appearance, so the order is that of the guide and a section
    // that turned up again later would not be listed twice.
    QStringList sections;
    for (const LegendComponent& component : legendComponents()) {
        const QString section = fromUtf8(component.section);
        if (!sections.contains(section)) sections << section;
    }
    return sections;
}

QString legendQuery(const QString& search)
{
    // Trims the ends and leaves inner blanks alone: for two blanks, "Turbine" and a tab, begin
    // stops at 2 and end at 9, giving "turbine". If there are only blanks, begin meets end and the
    // query is empty, so everything matches.
    qsizetype begin = 0;
    qsizetype end = search.size();
    while (begin < end && isBlankOrTab(search[begin])) ++begin;
    while (end > begin && isBlankOrTab(search[end - 1])) --end;
    return search.mid(begin, end - begin).toLower();
}

std::vector<LegendComponent> filteredComponents(const QString& section, const QString& search)
{
    // Prepared once, ahead of the loop, since it is the same for all components.
    const QString query = legendQuery(search);
    std::vector<LegendComponent> shown;
    for (const LegendComponent& component : legendComponents()) {
        // Section and search must both be met. The section is compared exactly, case included,
        // whereas the search ignores case; allSections switches the section test off.
        if (section != LegendView::allSections && fromUtf8(component.section) != section) continue;
        // The section title is among the searched texts, so a word from it finds all cards of that
        // section. The picture name and footnote number are not searched.
        if (!matches(query, {&component.section, &component.name, &component.function, &component.typical,
                             &component.effect, &component.choose, &component.avoid})) {
            continue;
        }
        shown.push_back(component);
    }
    return shown;
}

bool legendTermMatches(const LegendTerm& term, const QString& search)
{
    // Serves the footnote points as well as the dictionary, as both are stored as LegendTerm. The
    // raw search text goes in; trimming and lower-casing happen here.
    return matches(legendQuery(search), {&term.term, &term.meaning});
}

std::optional<QImage> loadLegendImage(const QString& name, const QSize& fillSize)
{
    if (name.isEmpty()) return std::nullopt;
    initLegendResources();
    // The empty folder name is tried before LegendImages, and within each folder jpg before svg.
    // The first path found decides: if that file cannot be decoded the result is empty and the
    // search does not go on.
    for (const QString& folder : {QString(), QStringLiteral("LegendImages")}) {
        for (const QString& extension : {QStringLiteral("jpg"), QStringLiteral("svg")}) {
            if (const std::optional<QString> path = Bundle::resourcePath(name, extension, folder)) {
                return readPicture(*path, extension, fillSize);
            }
        }
    }
    return std::nullopt;
}

// ---- LegendImage --------------------------------------------------------

LegendImage::LegendImage(const QString& name, qreal cornerRadius, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_cornerRadius(cornerRadius)
{
    // Clicks pass through to the widget beneath, which lets the thumbnail button react although
    // this picture covers it completely.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

const QImage* LegendImage::picture(const QSize& pixelSize) const
{
    // m_loaded tells "not tried yet" from "tried, nothing found", so a missing picture is not
    // looked up again at each paint. A new pixel size, after a resize or a move to a screen with
    // another ratio, loads again so that drawings stay sharp. The returned pointer holds until the
    // next reload.
    if (!m_loaded || m_pictureSize != pixelSize) {
        m_picture = loadLegendImage(m_name, pixelSize);
        m_pictureSize = pixelSize;
        m_loaded = true;
    }
    return m_picture ? &*m_picture : nullptr;
}

bool LegendImage::hasPicture() const
{
    // Asks for the same pixel size as paintEvent, so both share one loaded picture; a different
    // size here would make them reload in turn.
    return picture(size() * devicePixelRatioF()) != nullptr;
}

QString LegendImage::placeholderSymbol() const
{
    if (hasPicture()) return {};
    // The flame stands for a component that names no picture, the photo symbol for a named picture
    // that could not be loaded.
    return m_name.isEmpty() ? QStringLiteral("flame.fill") : QStringLiteral("photo");
}

void LegendImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    QPainterPath clip;
    if (m_cornerRadius > 0) {
        clip.addRoundedRect(frame, m_cornerRadius, m_cornerRadius);
    } else {
        clip.addRect(frame);
    }
    painter.setClipPath(clip);

    const qreal ratio = devicePixelRatioF();
    if (const QImage* image = picture(size() * ratio)) {
        // Fill the frame, keeping the aspect ratio; the clip crops the rest.
        const QSizeF target = QSizeF(image->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // Centres the scaled picture on the frame. A 600 × 600 picture in a 240 × 160 frame
        // becomes 240 × 240 and is placed at (0, -40), so the clip takes 40 off the top and the
        // bottom.
        const QRectF place(frame.center() - QPointF(target.width() / 2, target.height() / 2), target);
        painter.drawImage(place, *image);
        // Inside a thumbnail button, the button's keyboard focus shows here.
        if (auto* button = qobject_cast<QAbstractButton*>(parentWidget()); button && button->hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
            painter.setBrush(Qt::NoBrush);
            // The clip is still in force, so just the inner half of the three-pixel line shows and
            // the ring follows the rounded corners.
            painter.drawPath(clip);
        }
        return;
    }

    QPainterPath box;
    box.addRoundedRect(frame, 8, 8);
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    QColor top = placeholderOrange;
    top.setAlphaF(0.35f);
    QColor bottom(Qt::red);
    bottom.setAlphaF(0.25f);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillPath(box, gradient);

    const QString symbol = m_name.isEmpty() ? QStringLiteral("flame.fill") : QStringLiteral("photo");
    // Needed here too: with an empty name, loadLegendImage returns before it registers the
    // resources, and the symbol would not be found.
    initLegendResources();
    QSvgRenderer renderer(QStringLiteral(":/symbols/%1.svg").arg(symbol));
    if (!renderer.isValid()) return;
    const int side = 44;
    // Sized in device pixels, 88 × 88 at a ratio of 2, while the device pixel ratio set next keeps
    // the drawing coordinates at 0 to 44.
    QImage glyph(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    {
        // Lives in its own scope so that painting on the glyph has ended before the image is drawn
        // below.
        QPainter glyphPainter(&glyph);
        glyphPainter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&glyphPainter, QRectF(0, 0, side, side));
        // SourceIn keeps the opacity of what is already drawn and replaces its colour, so the fill
        // tints the symbol and leaves its surroundings transparent.
        glyphPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        glyphPainter.fillRect(QRectF(0, 0, side, side), placeholderOrange);
    }
    painter.drawImage(QRectF(frame.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side)), glyph);
}

// ---- LegendView ---------------------------------------------------------

QString LegendView::rawValue(Part part)
{
    switch (part) {
    case Part::components: return QStringLiteral("Components");
    case Part::dictionary: return QStringLiteral("Dictionary of terms");
    case Part::footnotes: return QStringLiteral("Footnotes");
    }
    // Reached only for a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a part is added without a title.
    return {};
}

LegendView::LegendView(QWidget* parent)
    : QWidget(parent)
{
    initLegendResources();
    setWindowTitle(navigationTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar has to exist before showPart runs, because showPart switches the section picker
    // and applyFilter uses what the pickers and the search field set.
    layout->addWidget(buildToolbar());
    layout->addWidget(divider());

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeping the bar visible holds the text width constant while the page grows, so labels need
    // not wrap anew and their remembered heights stay useful.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(m_scroll, 1);

    // The long parts fill in a few cards or rows at a time from the event
    // loop, so the page shows at once and stays responsive while it fills.
    m_buildTimer.setSingleShot(true);
    // An interval of zero fires once the waiting events have been handled. The timer is
    // single-shot, so each batch has to ask for the next one through scheduleBuilding.
    m_buildTimer.setInterval(0);
    connect(&m_buildTimer, &QTimer::timeout, this, &LegendView::buildMore);

    showPart();
}

LegendView::~LegendView()
{
    delete m_sheet;
    // The parts not in the scroll area are owned here.
    QWidget* shown = m_scroll->widget();
    for (auto& [part, content] : m_contents) {
        if (content != shown) delete content;
    }
}

QWidget* LegendView::buildToolbar()
{
    auto* toolbar = new QWidget;
    toolbar->setObjectName(QStringLiteral("legendToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);

    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("partPicker"));
    picker->setAccessibleName(QStringLiteral("Part"));
    picker->setMaximumWidth(460);
    auto* segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_partButtons = new QButtonGroup(this);
    m_partButtons->setExclusive(true);
    const Part parts[] = {Part::components, Part::dictionary, Part::footnotes};
    for (Part part : parts) {
        auto* button = new SegmentButton(rawValue(part), part == Part::components, part == Part::footnotes);
        button->setChecked(part == m_part);
        // The button id is the numeric value of the part; partButton and the click handler below
        // convert with the same cast.
        m_partButtons->addButton(button, static_cast<int>(part));
        segments->addWidget(button);
    }
    // idClicked reports clicks but not setChecked, so setPart can check a button without being
    // called a second time.
    connect(m_partButtons, &QButtonGroup::idClicked, this, [this](int id) { setPart(static_cast<Part>(id)); });
    row->addWidget(picker);

    // Label and combo box share this widget so that showPart can hide both at once for the other
    // parts.
    m_sectionBox = new QWidget;
    m_sectionBox->setObjectName(QStringLiteral("sectionPicker"));
    m_sectionBox->setMaximumWidth(330);
    auto* sectionRow = new QHBoxLayout(m_sectionBox);
    sectionRow->setContentsMargins(0, 0, 0, 0);
    sectionRow->setSpacing(6);
    auto* sectionLabel = new QLabel(QStringLiteral("Section"));
    m_sectionCombo = new QComboBox;
    // Stops long section titles from setting the width; the box stretches with its row instead.
    m_sectionCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sectionCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The title is stored as item data as well, which is what setSection searches and what the
    // handler reads back.
    m_sectionCombo->addItem(allSections, allSections);
    for (const QString& section : legendSections()) m_sectionCombo->addItem(section, section);
    sectionLabel->setBuddy(m_sectionCombo);
    sectionRow->addWidget(sectionLabel);
    sectionRow->addWidget(m_sectionCombo, 1);
    // Connected after filling, because the first addItem moves the current index from -1 to 0 and
    // would call setSection while no part has been built.
    connect(m_sectionCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { setSection(m_sectionCombo->itemData(index).toString()); });
    row->addWidget(m_sectionBox, 1);

    row->addStretch(1);

    m_searchField = new QLineEdit;
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setFixedWidth(220);
    connect(m_searchField, &QLineEdit::textChanged, this, &LegendView::setSearch);
    row->addWidget(m_searchField);
    return toolbar;
}

QAbstractButton* LegendView::partButton(Part part) const
{
    return m_partButtons->button(static_cast<int>(part));
}

QWidget* LegendView::partContent() const
{
    return m_scroll->widget();
}

void LegendView::setPart(Part part)
{
    // The button is brought into line first, for calls that do not come from it, such as a
    // footnote link. After a click it is already checked and nothing happens; the exclusive group
    // unchecks the others.
    if (QAbstractButton* button = partButton(part); !button->isChecked()) button->setChecked(true);
    if (part == m_part) return;
    m_part = part;
    showPart();
}

void LegendView::setSearch(const QString& search)
{
    if (m_searchField->text() != search) m_searchField->setText(search);  // comes back here
    // When setText above has changed the field, the nested call has already stored the text and
    // filtered, so the outer call stops here and the filter runs once.
    if (search == m_search) return;
    m_search = search;
    applyFilter();
}

void LegendView::setSection(const QString& section)
{
    const int index = m_sectionCombo->findData(section);
    // Changing the index comes back through the combo's handler, as in setSearch. For a title the
    // picker does not hold, findData gives -1 and the picker stays as it is, while the title still
    // becomes the filter.
    if (index >= 0 && m_sectionCombo->currentIndex() != index) m_sectionCombo->setCurrentIndex(index);
    if (section == m_section) return;
    m_section = section;
    applyFilter();
}

void LegendView::setEnlarged(const std::optional<LegendComponent>& component)
{
    // Components are compared by order, which identifies a card; two empty values are also the
    // same. Asking again for the picture already open therefore does nothing.
    const bool same = component.has_value() == m_enlarged.has_value()
                   && (!component || component->order == m_enlarged->order);
    if (same) return;
    // Stored before openSheet, which reads the component from here.
    m_enlarged = component;
    closeSheet();
    if (m_enlarged) openSheet();
}

void LegendView::openSheet()
{
    // Requires m_enlarged to hold a component; setEnlarged checks this.
    auto* sheet = new EnlargedSheet(*m_enlarged, this);
    sheet->setObjectName(QStringLiteral("enlargedSheet"));
    m_sheet = sheet;
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // Ignores a sheet that has been replaced or closed by closeSheet, so a late signal cannot
        // clear the state of its successor.
        if (m_sheet != sheet) return;
        m_sheet = nullptr;
        // The dialog is still emitting its signal at this point, so it is deleted from the event
        // loop and not directly.
        sheet->deleteLater();
        // Without this, setEnlarged would take a second click on the same thumbnail for the
        // picture already open and show nothing.
        m_enlarged.reset();
    });
    sheet->open();
}

void LegendView::closeSheet()
{
    if (!m_sheet) return;
    QDialog* sheet = m_sheet;
    // Cleared before hiding, so the finished handler no longer regards this sheet as the current
    // one.
    m_sheet = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

void LegendView::buildSome(Part part, size_t count)
{
    Pending& pending = m_pending[part];
    // The count is in makers, not widgets: a card or title yields one widget, a dictionary term
    // two. A count beyond what is left is harmless, and a part without makers, such as the
    // footnotes, passes straight through.
    for (; count > 0 && pending.next < pending.makers.size(); --count) {
        // Running a maker also records its widgets for the filter. Inserting at a moving position
        // keeps the guide order and leaves the items added at the end, such as the closing note
        // and the stretch, below them.
        for (QWidget* widget : pending.makers[pending.next++]()) pending.stack->insertWidget(pending.insertAt++, widget);
    }
    // New widgets must obey the current section and search. A part that is off screen is skipped,
    // since showPart filters it when it returns.
    if (part == m_part) applyFilter();
    scheduleBuilding();
}

void LegendView::scheduleBuilding()
{
    const bool more = std::any_of(m_pending.begin(), m_pending.end(), [](const auto& entry) {
        return entry.second.next < entry.second.makers.size();
    });
    // An active timer is left running, so several calls before it fires lead to a single batch.
    if (more && !m_buildTimer.isActive()) m_buildTimer.start();
}

void LegendView::buildMore()
{
    // The part on screen first, then any part shown earlier and left unfinished.
    auto unfinished = [this](Part part) {
        const auto it = m_pending.find(part);
        return it != m_pending.end() && it->second.next < it->second.makers.size();
    };
    if (unfinished(m_part)) {
        buildSome(m_part, laterBatch);
        // One batch per timer shot, so that input and painting get their turn before buildSome has
        // the timer started again.
        return;
    }
    for (auto& [part, pending] : m_pending) {
        if (unfinished(part)) {
            buildSome(part, laterBatch);
            return;
        }
    }
}

void LegendView::finishBuilding()
{
    // Covers the parts that have been opened so far; one that was never shown has no makers yet
    // and is left alone.
    for (auto& [part, pending] : m_pending) buildSome(part, pending.makers.size());
    // buildSome may have started the timer while a later part was still unfinished; by now all
    // makers have run.
    m_buildTimer.stop();
    applyFilter();
}

void LegendView::showPart()
{
    m_sectionBox->setVisible(m_part == Part::components);
    // A reference to the map entry, so the assignments below store the new widget and a later
    // visit finds it instead of building the part again.
    QWidget*& content = m_contents[m_part];
    if (!content) {
        switch (m_part) {
        case Part::components: content = buildComponents(); break;
        case Part::dictionary: content = buildDictionary(); break;
        case Part::footnotes: content = buildFootnotes(); break;
        }
        // The first batch is built before the page goes into the scroll area, so it opens with
        // content and not empty.
        buildSome(m_part, firstBatch);
    }
    if (m_scroll->widget() != content) {
        // setWidget deletes the widget it replaces; taking the old part out first keeps it for
        // later. It comes back without a parent, which is why the destructor deletes such parts.
        m_scroll->takeWidget();
        m_scroll->setWidget(content);
    }
    applyFilter();
}

void LegendView::applyFilter()
{
    switch (m_part) {
    case Part::components: {
        const std::vector<LegendComponent> shown = filteredComponents(m_section, m_search);
        std::map<QString, bool> sectionShown;
        // Orders start at 1 and serve as the index, so one extra entry is needed: 47 components
        // take 48 entries, with index 0 unused.
        std::vector<bool> cardShown(legendComponents().size() + 1, false);
        for (const LegendComponent& component : shown) {
            sectionShown[fromUtf8(component.section)] = true;
            cardShown[static_cast<size_t>(component.order)] = true;
        }
        // Indexing the map creates a false entry for a section without matches, so its title is
        // hidden. Titles and cards not built yet are not in these lists; buildSome filters again
        // once they are.
        for (auto& [title, label] : m_sectionTitles) label->setVisible(sectionShown[title]);
        for (auto& [order, card] : m_cards) card->setVisible(cardShown[static_cast<size_t>(order)]);
        m_noMatch->setText(QString::fromUtf8("No components match “") + m_search + QString::fromUtf8("”."));
        // Judged from the content, not from the cards, so the message does not flash up while
        // matching cards still wait to be built.
        m_noMatch->setVisible(shown.empty());
        break;
    }
    case Part::dictionary: {
        for (auto& [term, widgets] : m_termRows) {
            const bool show = legendTermMatches(*term, m_search);
            // A term's row and the rule below it go together, so no stray lines remain between the
            // matches.
            for (QWidget* widget : widgets) widget->setVisible(show);
        }
        for (auto& [group, title] : m_groupTitles) {
            // Asks the group's terms and not their rows, so the title is already right while the
            // rows are still being built.
            const bool any = std::any_of(group->terms.begin(), group->terms.end(),
                                         [this](const LegendTerm& term) { return legendTermMatches(term, m_search); });
            title->setVisible(any);
        }
        break;
    }
    case Part::footnotes:
        // Only the points are filtered; the footnote titles stay visible under any search.
        for (auto& [point, label] : m_points) label->setVisible(legendTermMatches(*point, m_search));
        break;
    }
}

QWidget* LegendView::buildComponents()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("componentGuide"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(14);
    Pending& pending = m_pending[Part::components];
    pending.stack = stack;
    for (const QString& section : legendSections()) {
        // The maker runs after this loop has ended, so it takes its own copy of the title. The
        // card makers below can keep a reference, because the component list is built once and
        // never changes.
        pending.makers.push_back([this, section]() -> QList<QWidget*> {
            QLabel* title = titleLabel(section, 6);
            title->setObjectName(QStringLiteral("sectionTitle"));
            m_sectionTitles[section] = title;
            return {title};
        });
        for (const LegendComponent& component : legendComponents()) {
            // Walks the whole guide for each section, which places every card beneath its own
            // title and keeps the guide order within it.
            if (fromUtf8(component.section) != section) continue;
            pending.makers.push_back([this, &component]() -> QList<QWidget*> {
                QWidget* card = buildCard(component);
                m_cards[component.order] = card;
                return {card};
            });
        }
    }
    m_noMatch = new QLabel;
    // The message repeats what the user typed; as plain text, any markup in it is shown and not
    // interpreted.
    m_noMatch->setTextFormat(Qt::PlainText);
    m_noMatch->setWordWrap(true);
    applyTextStyle(m_noMatch, TextStyle::body);
    m_noMatch->setObjectName(QStringLiteral("noMatch"));
    applySecondaryForeground(m_noMatch);
    stack->addWidget(m_noMatch);

    QLabel* note = textLabel(QString::fromUtf8(
                                 "Typical values are design figures for 10 kW – 1 MW sCO₂ machinery, for comparing "
                                 "options; replace them with vendor data for a real design. Brenmoor LLC."),
                             TextStyle::caption);
    note->setObjectName(QStringLiteral("guideNote"));
    note->setContentsMargins(0, 8, 0, 0);
    applySecondaryForeground(note);
    stack->addWidget(note);
    // Takes up the spare height, so a few matching cards stay at the top instead of spreading out.
    stack->addStretch(1);
    return content;
}

QWidget* LegendView::buildCard(const LegendComponent& component)
{
    auto* card = new CardFrame;
    card->setObjectName(QStringLiteral("componentCard"));
    card->setProperty("order", component.order);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    row->setAlignment(Qt::AlignTop);

    const QString image = fromUtf8(component.image);
    auto* thumbnail = new ThumbnailButton;
    thumbnail->setObjectName(QStringLiteral("thumbnail"));
    thumbnail->setFocusPolicy(Qt::TabFocus);
    thumbnail->setFixedSize(240, 160);
    // Without a picture the thumbnail offers neither tooltip nor hand cursor, and the click
    // handler below does nothing; the placeholder cannot be enlarged.
    thumbnail->setToolTip(image.isEmpty() ? QString() : QStringLiteral("Click to enlarge"));
    if (!image.isEmpty()) thumbnail->setCursor(Qt::PointingHandCursor);
    auto* picture = new LegendImage(image, 8, thumbnail);
    // The button has no layout, so the picture is placed by hand and must match the button's fixed
    // size.
    picture->setGeometry(0, 0, 240, 160);
    // The handler captures this copy, so opening the sheet does not depend on the argument still
    // being there.
    const LegendComponent copy = component;
    connect(thumbnail, &QAbstractButton::clicked, this, [this, copy] {
        if (!copy.image.empty()) setEnlarged(copy);
    });
    row->addWidget(thumbnail, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    QLabel* name = textLabel(fromUtf8(component.name), TextStyle::headline);
    name->setObjectName(QStringLiteral("componentName"));
    // textLabel turns wrapping on; the name stays on one line so that the footnote link can follow
    // it on the same baseline.
    name->setWordWrap(false);
    header->addWidget(name, 0, Qt::AlignBaseline);
    if (component.footnote) {
        auto* link = new QPushButton(QStringLiteral("see footnote ") + QString::number(*component.footnote));
        link->setObjectName(QStringLiteral("footnoteLink"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(textFont(TextStyle::caption, QFont::Bold));
        QPalette linkPalette = link->palette();
        linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
        link->setPalette(linkPalette);
        // Goes through setPart, so the part picker in the toolbar follows the jump.
        connect(link, &QPushButton::clicked, this, [this] { setPart(Part::footnotes); });
        header->addWidget(link, 0, Qt::AlignBaseline);
    }
    header->addStretch(1);
    column->addLayout(header);

    const QPalette& pal = palette();
    const struct {
        const char* label;
        const std::string& text;
        QColor colour;
    } rows[] = {
        {"Function: ", component.function, {}},
        {"Typical: ", component.typical, {}},
        {"Effect on the cycle: ", component.effect, {}},
        {"Choose when: ", component.choose, chooseColour(pal)},
        {"Avoid when: ", component.avoid, avoidColour(pal)},
    };
    for (const auto& line : rows) {
        auto* label =
            new WrappedLabel(labelledRun(QString::fromUtf8(line.label), line.colour, fromUtf8(line.text)), Qt::RichText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        applyTextStyle(label, TextStyle::callout);
        makeSelectable(label);
        // The label's own text is HTML, so the readable wording is kept beside it as a property.
        label->setProperty("plainText", QString::fromUtf8(line.label) + fromUtf8(line.text));
        column->addWidget(label);
    }
    column->addStretch(1);
    row->addLayout(column, 1);
    return card;
}

QWidget* LegendView::buildDictionary()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dictionary"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(10);
    Pending& pending = m_pending[Part::dictionary];
    pending.stack = stack;
    for (const LegendTermGroup& group : legendTermGroups()) {
        pending.makers.push_back([this, &group]() -> QList<QWidget*> {
            QLabel* title = titleLabel(fromUtf8(group.title), 8);
            title->setObjectName(QStringLiteral("groupTitle"));
            // The filter keeps pointers to the groups, and to the terms below, which is sound
            // because the dictionary is never rebuilt or moved after first use.
            m_groupTitles.emplace_back(&group, title);
            return {title};
        });
        for (const LegendTerm& term : group.terms) {
            pending.makers.push_back([this, &term]() -> QList<QWidget*> {
                auto* row = new QWidget;
                row->setObjectName(QStringLiteral("termRow"));
                row->setProperty("term", fromUtf8(term.term));
                auto* line = new QHBoxLayout(row);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(12);
                QLabel* name = textLabel(fromUtf8(term.term), TextStyle::callout, QFont::Bold);
                // The same width in every row lines the meanings up as a column.
                name->setFixedWidth(260);
                makeSelectable(name);
                QLabel* meaning = textLabel(fromUtf8(term.meaning), TextStyle::callout);
                makeSelectable(meaning);
                line->addWidget(name, 0, Qt::AlignTop);
                line->addWidget(meaning, 1, Qt::AlignTop);
                QFrame* rule = divider();
                m_termRows.push_back({&term, {row, rule}});
                return {row, rule};
            });
        }
    }
    stack->addStretch(1);
    return content;
}

QWidget* LegendView::buildFootnotes()
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("footnotes"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    // Built at once without makers, so the buildSome call in showPart finds nothing to do for this
    // part.
    for (const LegendFootnote& footnote : legendFootnotes()) {
        QLabel* title = titleLabel(QString::number(footnote.number) + QStringLiteral(". ") + fromUtf8(footnote.title), 0);
        title->setObjectName(QStringLiteral("footnoteTitle"));
        makeSelectable(title);
        stack->addWidget(title);
        int k = 0;
        for (const LegendTerm& point : footnote.points) {
            ++k;
            // Points are counted from 1 within each footnote: the second point of footnote 1 is
            // "1.2", and its heading starts with "1.2", two blanks and the term.
            const QString number = QStringLiteral("%1.%2").arg(footnote.number).arg(k);
            const QString heading = number + QStringLiteral("  ") + fromUtf8(point.term) + QStringLiteral(". ");
            auto* label = new WrappedLabel(labelledRun(heading, {}, fromUtf8(point.meaning)), Qt::RichText);
            label->setObjectName(QStringLiteral("footnotePoint"));
            label->setProperty("pointNumber", number);
            label->setProperty("plainText", heading + fromUtf8(point.meaning));
            applyTextStyle(label, TextStyle::callout);
            makeSelectable(label);
            stack->addWidget(label);
            m_points.emplace_back(&point, label);
        }
    }
    stack->addStretch(1);
    return content;
}
