#pragma once
// The Legend page: the component guide as cards grouped by section, the
// dictionary of terms and the footnotes, chosen by a segmented control and
// filtered by one search field. A component's picture opens enlarged in a
// sheet. The page only presents the fixed Legend content; it keeps its own
// view state and writes nothing.
#include "Kelvara/Legend/LegendContent.hpp"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The distinct section titles of the component guide in the order in which
// they first appear.
QStringList legendSections();

// The search text as it is matched: blanks and tabs (only those, not line
// breaks) removed from both ends, then lower-cased.
QString legendQuery(const QString& search);

// The components shown for a section title ("All sections" for every
// section) and a search text, in guide order. The search looks at the
// section, name and the five texts, never at the picture name.
std::vector<LegendComponent> filteredComponents(const QString& section, const QString& search);

// Whether a dictionary term or footnote point is shown for the search text.
bool legendTermMatches(const LegendTerm& term, const QString& search);

// The picture named `name`: a JPEG ("jpg") or, for the pictures the
// application draws itself, an SVG, looked up at the top level of the
// resources first and then in their "LegendImages" folder. Vector pictures
// are rendered large enough to fill `fillSize` (in device pixels) with the
// aspect ratio kept; an empty size renders them at their own size. None for
// an empty name, a missing picture or a file that is not a picture.
std::optional<QImage> loadLegendImage(const QString& name, const QSize& fillSize = {});

// A component picture filling its frame (aspect ratio kept, overflow
// cropped), or a drawn placeholder: a flame for a component without a
// picture, a photo symbol when the picture cannot be found.
class LegendImage : public QWidget {
    Q_OBJECT
public:
    explicit LegendImage(const QString& name, qreal cornerRadius = 0, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    // Whether the picture was found (false while the placeholder shows).
    bool hasPicture() const;
    // The symbol of the placeholder: "flame.fill" or "photo"; empty while a
    // picture shows.
    QString placeholderSymbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* picture(const QSize& pixelSize) const;

    QString m_name;
    qreal m_cornerRadius = 0;
    // The last rendering, kept while the widget keeps its size.
    mutable std::optional<QImage> m_picture;
    mutable QSize m_pictureSize;
    mutable bool m_loaded = false;
};

class LegendView : public QWidget {
    Q_OBJECT
public:
    enum class Part {
        components,
        dictionary,
        footnotes,
    };
    // "Components", "Dictionary of terms", "Footnotes".
    static QString rawValue(Part part);

    static inline const QString navigationTitle = QStringLiteral("Legend");
    static inline const QString allSections = QStringLiteral("All sections");

    explicit LegendView(QWidget* parent = nullptr);
    ~LegendView() override;

    Part part() const { return m_part; }
    void setPart(Part part);
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QString section() const { return m_section; }
    void setSection(const QString& section);
    // The component whose picture is shown in the sheet; none while it is closed.
    const std::optional<LegendComponent>& enlarged() const { return m_enlarged; }
    void setEnlarged(const std::optional<LegendComponent>& component);

    QAbstractButton* partButton(Part part) const;
    QWidget* sectionPicker() const { return m_sectionBox; }
    QComboBox* sectionCombo() const { return m_sectionCombo; }
    QLineEdit* searchField() const { return m_searchField; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The content of the part shown.
    QWidget* partContent() const;
    // The enlarged-picture sheet while it is open.
    QDialog* sheet() const { return m_sheet; }

    // Builds at once every card and row still waiting to be built.
    void finishBuilding();

private:
    // Cards and rows are built a batch at a time: enough for the first
    // screen when a part is first shown, the rest from the event loop.
    static constexpr size_t firstBatch = 8;
    static constexpr size_t laterBatch = 16;
    struct Pending {
        QVBoxLayout* stack = nullptr;
        int insertAt = 0;  // stack position of the next built widget
        std::vector<std::function<QList<QWidget*>()>> makers;
        size_t next = 0;
    };

    void buildSome(Part part, size_t count);
    void scheduleBuilding();
    void buildMore();
    QWidget* buildToolbar();
    QWidget* buildComponents();
    QWidget* buildDictionary();
    QWidget* buildFootnotes();
    QWidget* buildCard(const LegendComponent& component);
    void showPart();
    void applyFilter();
    void openSheet();
    void closeSheet();

    Part m_part = Part::components;
    QString m_search;
    QString m_section = allSections;
    std::optional<LegendComponent> m_enlarged;

    QButtonGroup* m_partButtons = nullptr;
    QWidget* m_sectionBox = nullptr;
    QComboBox* m_sectionCombo = nullptr;
    QLineEdit* m_searchField = nullptr;
    QScrollArea* m_scroll = nullptr;
    QDialog* m_sheet = nullptr;

    // The three parts are built the first time they are shown and kept; the
    // one shown sits in the scroll area, the others are owned here.
    std::map<Part, QWidget*> m_contents;
    std::map<Part, Pending> m_pending;
    QTimer m_buildTimer;

    // Widgets the filter shows and hides.
    std::map<QString, QLabel*> m_sectionTitles;
    std::map<int, QWidget*> m_cards;
    QLabel* m_noMatch = nullptr;
    std::vector<std::pair<const LegendTermGroup*, QLabel*>> m_groupTitles;
    std::vector<std::pair<const LegendTerm*, std::vector<QWidget*>>> m_termRows;  // row and its divider
    std::vector<std::pair<const LegendTerm*, QLabel*>> m_points;
};
