/*
 * Builds a scrolling page of fixed text in one pass of the constructor: a header, then boxes for
 * the disclaimer, the references and the licence notices. Small helpers make the labels, boxes and
 * dividers without a parent; a widget gets its owner once it goes into a layout or scroll area
 * that belongs to the page. Licence texts come from the application's resources as optional
 * strings, so a missing file leads to blank text or to a left-out entry, depending on the caller.
 * The order of the addWidget() calls is the page order, and disclosureGroups() relies on it.
 */
#include "Kelvara/Shell/AboutView.hpp"

#include "Kelvara/Shell/AgreementText.hpp"
#include "Kelvara/Common/AppVersion.hpp"
#include "Kelvara/Common/DisclosureGroup.hpp"
#include "Kelvara/Common/Resources.hpp"
#include "Kelvara/Common/TextStyles.hpp"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The format is fixed to plain text because a QLabel otherwise guesses it from the content, and
// text that resembles a tag could be taken for markup.
QLabel* plainLabel(const QString& text, bool wrap = true)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* selectableLabel(const QString& text, bool wrap = true)
{
    QLabel* label = plainLabel(text, wrap);
    // The keyboard flag also lets the label take focus on a click, so that a selection can be
    // extended with the keys.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setCursor(Qt::IBeamCursor);
    return label;
}

QLabel* boldLabel(const QString& text)
{
    QLabel* label = plainLabel(text);
    applyTextStyle(label, TextStyle::body, QFont::Bold);
    return label;
}

// A licence as published: monospaced caption text with its own line breaks.
QLabel* licenceLabel(const QString& text)
{
    // Wrapping is off so that only the line breaks of the text apply; a long line widens the label
    // instead of folding.
    QLabel* label = selectableLabel(text, false);
    applyTextStyle(label, TextStyle::caption, std::nullopt, FontDesign::monospaced);
    return label;
}

QString licenceResource(const QString& name)
{
    // A missing file becomes an empty string, so the label or group around it is still built, only
    // blank. To leave an entry out, test the optional itself, as the SU2 part of the constructor
    // does.
    return Bundle::resourceText(name, QStringLiteral("txt"), QStringLiteral("licenses")).value_or(QString());
}

// Gives back two things: the box as the result and its content layout through inner, whose old
// value is overwritten. The box owns that layout, so the caller fills it but must not delete it.
QGroupBox* groupBox(const QString& title, int spacing, QVBoxLayout*& inner)
{
    auto* box = new QGroupBox(title);
    inner = new QVBoxLayout(box);
    inner->setSpacing(spacing);
    inner->setContentsMargins(12, 12, 12, 12);
    return box;
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The 6 pixels on each side add to the layout's own spacing: in the licence box, with a spacing of
// 8, the line stands 14 pixels from its neighbours.
void addDivider(QVBoxLayout* layout)
{
    layout->addSpacing(6);
    layout->addWidget(divider());
    layout->addSpacing(6);
}

// A long text shown in a box of fixed height that scrolls on its own.
QScrollArea* scrollingText(QLabel* label, int height)
{
    auto* area = new QScrollArea;
    area->setWidget(label);
    // The label fills the area when its text is narrow; an unwrapped line that is wider than the
    // area brings up a horizontal scroll bar.
    area->setWidgetResizable(true);
    area->setFixedHeight(height);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    label->setContentsMargins(6, 6, 6, 6);
    return area;
}

const char* disclaimerText =
    "Kelvara is a modelling and simulation tool. Its results are preliminary engineering "
    "estimates, not a certified design. Any real-world equipment or plant must be designed "
    "and certified by a qualified professional engineer and built and tested to the "
    "applicable ASME codes and standards. Brenmoor LLC is responsible only for the modelling "
    "software, not for any design, equipment, construction, testing or operation based on "
    "its results.";

// The path, the build mode and the names of the page and the setting are fixed words here, so a
// change to one of them has to be repeated by hand in this text.
const char* su2Notice =
    "The CFD Verification page runs SU2, the open-source computational fluid dynamics suite "
    "of the SU2 developers. SU2 is free software under the GNU Lesser General Public License, "
    "version 2.1. The application package holds the solver executable SU2_CFD as a separate "
    "program under \"Contents/Helpers/SU2_CFD\", built in serial mode from the official "
    "source, and runs it as its own process. The SU2 source code can be obtained from "
    "https://github.com/su2code/SU2. You may choose a build of SU2 of your own under "
    "\"SU2 solver\" on the CFD Verification page.";

// Two licences are named for the Qt modules, which is why the constructor puts two full texts
// under this notice. The module list is fixed text and has to follow what is linked.
const char* qtNotice =
    "The user interface is built with the Qt toolkit of The Qt Company Ltd and other "
    "contributors. Qt Core, Qt GUI, Qt Widgets, Qt SVG and Qt Concurrent are used under the "
    "GNU Lesser General Public License, version 3; Qt Charts is used under the GNU General "
    "Public License, version 3. The application links the Qt libraries dynamically, so they "
    "can be replaced by other builds of the same version. The Qt source code can be obtained "
    "from https://download.qt.io/official_releases/qt/.";

} // namespace

std::optional<QString> AboutView::su2VersionText()
{
    std::optional<QString> text = Bundle::resourceText(QStringLiteral("SU2-VERSION"), QStringLiteral("txt"));
    if (!text) return std::nullopt;
    // A file holding "1.2" and a line break gives "1.2". One with white space alone gives an empty
    // string, which still counts as a value, so the page then adds a blank label.
    return text->trimmed();
}

std::optional<QString> AboutView::su2LicenseText()
{
    return Bundle::resourceText(QStringLiteral("SU2-LICENSE"), QStringLiteral("txt"));
}

AboutView::AboutView(QWidget* parent)
    : QScrollArea(parent)
{
    setWindowTitle(navigationTitle);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The page has no parent until setWidget() hands it to the scroll area at the end.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("aboutPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(18);

    // Header.
    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    QLabel* name = plainLabel(QStringLiteral("Brenmoor Kelvara"));
    applyTextStyle(name, TextStyle::largeTitle, QFont::Bold);
    header->addWidget(name);
    // The literal holds characters outside ASCII, the subscript two and the middle dot, so its
    // bytes are decoded as UTF-8.
    QLabel* tagline = plainLabel(QString::fromUtf8("Supercritical CO₂ cycle and turbomachinery design · Version ")
                                 + aboutVersionText());
    tagline->setObjectName(QStringLiteral("versionLine"));
    applySecondaryForeground(tagline);
    header->addWidget(tagline);
    layout->addLayout(header);

    // Disclaimer.
    QVBoxLayout* disclaimer = nullptr;
    // groupBox() runs before addWidget() is entered, so the pointer is set by the time the next
    // statement uses it.
    layout->addWidget(groupBox(QStringLiteral("Disclaimer"), 8, disclaimer));
    disclaimer->addWidget(plainLabel(QString::fromUtf8(disclaimerText)));
    QLabel* agreement = selectableLabel(agreementText());
    applyTextStyle(agreement, TextStyle::callout);
    // The agreement wraps and has no scrolling box of its own, unlike the long licences below.
    disclaimer->addWidget(new DisclosureGroup(QStringLiteral("License agreement (full text)"), agreement));

    // Publications behind the property model.
    QVBoxLayout* references = nullptr;
    layout->addWidget(groupBox(QStringLiteral("Scientific references"), 6, references));
    const char* referenceLines[] = {
        "• Span, R.; Wagner, W. (1996). A new equation of state for carbon dioxide covering the "
        "fluid region from the triple-point temperature to 1100 K at pressures up to 800 MPa. "
        "J. Phys. Chem. Ref. Data 25(6), 1509–1596.",
        "• Laesecke, A.; Muzny, C. D. (2017). Reference correlation for the viscosity of carbon "
        "dioxide. J. Phys. Chem. Ref. Data 46, 013107.",
        "• Huber, M. L.; Sykioti, E. A.; Assael, M. J.; Perkins, R. A. (2016). Reference "
        "correlation of the thermal conductivity of carbon dioxide from the triple point to "
        "1100 K and up to 200 MPa. J. Phys. Chem. Ref. Data 45, 013102.",
        "• Olchowy, G. A.; Sengers, J. V. (1988). A simplified representation for the thermal "
        "conductivity of fluids in the critical region. Int. J. Thermophys. 10, 417–426.",
    };
    // Each reference is a label of its own, so a selection stays within one entry.
    for (const char* line : referenceLines) references->addWidget(selectableLabel(QString::fromUtf8(line)));

    // Open-source notices.
    QVBoxLayout* licences = nullptr;
    layout->addWidget(groupBox(QStringLiteral("Open-source licenses"), 8, licences));
    licences->addWidget(boldLabel(QStringLiteral("CoolProp")));
    licences->addWidget(plainLabel(QStringLiteral(
        "Ancillary saturation equations used as solver starting values are taken from the CoolProp fluid library.")));
    // This text stands open on the page and does not wrap, so its longest line sets a minimum
    // width for the box and thereby for the page.
    licences->addWidget(licenceLabel(licenceResource(QStringLiteral("CoolProp-LICENSE"))));

    addDivider(licences);
    licences->addWidget(boldLabel(QStringLiteral("SU2")));
    licences->addWidget(plainLabel(QString::fromUtf8(su2Notice)));
    // Without the version file only this line is left out; the heading and the notice stay.
    if (const std::optional<QString> version = su2VersionText()) {
        QLabel* versionLabel = plainLabel(*version);
        versionLabel->setObjectName(QStringLiteral("su2Version"));
        applyTextStyle(versionLabel, TextStyle::caption);
        applySecondaryForeground(versionLabel);
        licences->addWidget(versionLabel);
    }
    // Testing the optional avoids a group that opens on nothing. The constructor makes four
    // disclosure groups when this text is found and three when it is not, so code that uses
    // disclosureGroups() should not count on a fixed index for those after it.
    if (const std::optional<QString> licence = su2LicenseText()) {
        licences->addWidget(new DisclosureGroup(QStringLiteral("GNU Lesser General Public License v2.1 (full text)"),
                                                scrollingText(licenceLabel(*licence), 260)));
    }

    addDivider(licences);
    licences->addWidget(boldLabel(QStringLiteral("Qt")));
    licences->addWidget(plainLabel(QString::fromUtf8(qtNotice)));
    // Added without a test: if the resource is missing, the group is still there with an empty
    // box.
    licences->addWidget(new DisclosureGroup(QStringLiteral("GNU Lesser General Public License v3 (full text)"),
                                            scrollingText(licenceLabel(licenceResource(QStringLiteral("LGPL-3.0"))), 260)));
    licences->addWidget(new DisclosureGroup(QStringLiteral("GNU General Public License v3 (full text)"),
                                            scrollingText(licenceLabel(licenceResource(QStringLiteral("GPL-3.0"))), 260)));

    addDivider(licences);
    licences->addWidget(boldLabel(QStringLiteral("{fmt}")));
    licences->addWidget(plainLabel(QStringLiteral("Number text is formatted with the {fmt} library.")));
    licences->addWidget(licenceLabel(licenceResource(QStringLiteral("fmt-LICENSE"))));

    addDivider(licences);
    licences->addWidget(boldLabel(QStringLiteral("JSON for Modern C++")));
    licences->addWidget(plainLabel(QStringLiteral("Project and library files are read and written with "
                                                  "the JSON for Modern C++ library of Niels Lohmann.")));
    licences->addWidget(licenceLabel(licenceResource(QStringLiteral("nlohmann-json-LICENSE"))));

    // The page is stretched to at least the height of the view; this takes up the spare height,
    // which would otherwise be spread among the boxes.
    layout->addStretch(1);
    // Comes last because the page should have its layout before it is handed over; from here on
    // the scroll area owns it and widget() returns it.
    setWidget(page);
}

QList<DisclosureGroup*> AboutView::disclosureGroups() const
{
    // The search goes down through the group boxes and meets children in the order they were
    // added, which gives the page order. The page keeps ownership of the groups.
    return widget()->findChildren<DisclosureGroup*>();
}
