// The About page: version line, closed disclosure groups, licence texts and
// the optional SU2 resources.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Shell/AboutView.hpp"
#include "Kelvara/Common/AppVersion.hpp"
#include "Kelvara/Common/DisclosureGroup.hpp"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

namespace {

// Each test gets its own fixture object and so its own temporary folder; useExtraFiles has to run
// before the view is built or a static text is read.
class AboutTest : public AppTest {
protected:
    // Search the compiled-in resources and a temporary folder of extra files.
    void useExtraFiles(const std::map<QString, QByteArray>& files)
    {
        for (const auto& [name, content] : files) {
            QFile file(QDir(folder.path()).filePath(name));
            // A failure here leaves only this helper, before the search folders are set; the
            // calling test carries on.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        // ":" is the root of Qt's compiled-in resources. With an empty map the folder stays empty,
        // so only those resources can supply a text.
        Bundle::setSearchFolders({QStringLiteral(":"), folder.path()});
    }

    static QStringList groupTitles(const AboutView& view)
    {
        QStringList titles;
        for (DisclosureGroup* group : view.disclosureGroups()) titles << group->title();
        return titles;
    }

    static bool showsText(const AboutView& view, const QString& text)
    {
        // findChildren walks through all descendants, hidden ones too, so a text inside a closed
        // group is found as well. The whole label text has to match, not a part of it.
        for (QLabel* label : view.widget()->findChildren<QLabel*>()) {
            if (label->text() == text) return true;
        }
        return false;
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(AboutTest, HeaderGroupsAndClosedDisclosures)
{
    useExtraFiles({});
    AboutView view;
    auto* version = view.widget()->findChild<QLabel*>(QStringLiteral("versionLine"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString::fromUtf8("Supercritical CO₂ cycle and turbomachinery design · Version ")
                                   + aboutVersionText());
    EXPECT_TRUE(showsText(view, QStringLiteral("Brenmoor Kelvara")));

    QStringList boxes;
    for (QGroupBox* box : view.widget()->findChildren<QGroupBox*>()) boxes << box->title();
    // Compares number, titles and order at once, so one more group box anywhere in the page fails
    // here.
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("Disclaimer"), QStringLiteral("Scientific references"),
                                  QStringLiteral("Open-source licenses")}));

    const QList<DisclosureGroup*> groups = view.disclosureGroups();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.first()->title(), QStringLiteral("License agreement (full text)"));
    for (DisclosureGroup* group : groups) {
        EXPECT_FALSE(group->isExpanded()) << group->title().toStdString();
        // The view is never put on screen, so isVisible would be false for open content too;
        // isHidden reads the widget's own hidden flag.
        EXPECT_TRUE(group->content()->isHidden()) << group->title().toStdString();
    }
    groups.first()->toggleButton()->click();
    EXPECT_TRUE(groups.first()->isExpanded());
    EXPECT_FALSE(groups.first()->content()->isHidden());

    // Shown again, the page starts closed.
    AboutView again;
    // The first view still has this group open, which shows that the state is not shared between
    // views.
    EXPECT_FALSE(again.disclosureGroups().first()->isExpanded());
}

TEST_F(AboutTest, CarriesTheCoolPropLicenceAsPublished)
{
    useExtraFiles({});
    // Read from the source tree, not through the search folders, and without text mode, so line
    // ends stay as they are in the file.
    QFile original(QStringLiteral(KELVARA_SOURCE_DIR "/Kelvara/resources/licenses/CoolProp-LICENSE.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // An empty file would match any label without text and prove nothing.
    ASSERT_GT(original.size(), 0);
    AboutView view;
    EXPECT_TRUE(showsText(view, QString::fromUtf8(original.readAll())));
    EXPECT_TRUE(showsText(view, QStringLiteral("CoolProp")));
    EXPECT_TRUE(showsText(view, QStringLiteral("{fmt}")));
    EXPECT_TRUE(showsText(view, QStringLiteral("Qt")));
}

TEST_F(AboutTest, WithoutSu2ResourcesThereIsNoVersionLineOrLicenceGroup)
{
    useExtraFiles({});
    AboutView view;
    // A missing file gives no value at all, and the page then leaves out both the label and the
    // group.
    EXPECT_EQ(AboutView::su2VersionText(), std::nullopt);
    EXPECT_EQ(view.widget()->findChild<QLabel*>(QStringLiteral("su2Version")), nullptr);
    EXPECT_FALSE(groupTitles(view).contains(QStringLiteral("GNU Lesser General Public License v2.1 (full text)")));
}

TEST_F(AboutTest, Su2VersionIsTrimmedAndLicenceKeptAsItStands)
{
    useExtraFiles({{QStringLiteral("SU2-VERSION.txt"), "  \n\t "},
                   {QStringLiteral("SU2-LICENSE.txt"), "  GNU LESSER GENERAL PUBLIC LICENSE\n"}});
    EXPECT_EQ(AboutView::su2VersionText(), QString());
    // The two leading spaces and the final newline stay, unlike the whitespace around the version
    // text.
    EXPECT_EQ(AboutView::su2LicenseText(), QStringLiteral("  GNU LESSER GENERAL PUBLIC LICENSE\n"));

    AboutView view;
    auto* version = view.widget()->findChild<QLabel*>(QStringLiteral("su2Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QString());
    EXPECT_TRUE(groupTitles(view).contains(QStringLiteral("GNU Lesser General Public License v2.1 (full text)")));
}

TEST_F(AboutTest, UndecodableSu2TextCountsAsMissing)
{
    // Six readable bytes and two that never occur in valid UTF-8 make up the length of 8. The bad
    // bytes discard the whole text; the readable start is not kept.
    useExtraFiles({{QStringLiteral("SU2-VERSION.txt"), QByteArray("8.0.1 \xff\xfe", 8)}});
    EXPECT_EQ(AboutView::su2VersionText(), std::nullopt);
}
