// The Help menu's targets and the version text they carry.
#include "Kelvara/Common/tests/TestSupport.hpp"

#include "Kelvara/Common/AppVersion.hpp"
#include "Kelvara/Shell/HelpActions.hpp"

#include <QDir>
#include <QFile>
#include <QUrlQuery>

namespace {

class HelpTest : public AppTest {};

QString queryValue(const QUrl& url, const QString& key)
{
    // Full decoding lets tests compare with plain text. A missing key gives an empty string too,
    // so this cannot tell an absent item from an empty one.
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

TEST(VersionTextTest, DefaultsStandInForMissingParts)
{
    struct Case {
        std::optional<QString> version;
        std::optional<QString> build;
        QString defaultVersion;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("2.3"), QStringLiteral("45"), QStringLiteral("1.0"), QStringLiteral("2.3 (45)")},
        {std::nullopt, std::nullopt, QStringLiteral("1.0"), QStringLiteral("1.0 (1)")},
        {std::nullopt, std::nullopt, QStringLiteral("0.1"), QStringLiteral("0.1 (1)")},
        {QString(), QString(), QStringLiteral("1.0"), QStringLiteral("1.0 (1)")},
        {QStringLiteral("2.3"), std::nullopt, QStringLiteral("1.0"), QStringLiteral("2.3 (1)")},
        {std::nullopt, QStringLiteral("7"), QStringLiteral("0.1"), QStringLiteral("0.1 (7)")},
    };
    // Version and build fall back separately: "2.3" without a build gives "2.3 (1)", and build "7"
    // without a version takes the default "0.1" and gives "0.1 (7)". An empty text counts as
    // missing.
    for (const Case& c : cases) {
        EXPECT_EQ(composeVersionText(c.version, c.build, c.defaultVersion), c.expected);
    }
    // The application's own numbers change from build to build, so only the shape "version
    // (build)" is checked.
    EXPECT_TRUE(appVersionString().endsWith(QLatin1Char(')')));
    EXPECT_TRUE(appVersionString().contains(QStringLiteral(" (")));
}

TEST_F(HelpTest, SupportMailCarriesTheVersionInItsSubject)
{
    Help::sendSupportMail();
    // Asserted first, because the index below needs an entry.
    ASSERT_EQ(openedUrls().size(), 1u);
    const QUrl url = openedUrls()[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), Help::supportAddress());
    EXPECT_EQ(queryValue(url, QStringLiteral("subject")),
              QStringLiteral("Kelvara support (version ") + appVersionString() + QStringLiteral(")"));
    EXPECT_EQ(queryValue(url, QStringLiteral("body")), QString());
    // Subject before body, spaces and brackets percent-encoded.
    const QString encoded = QString::fromLatin1(url.toEncoded());
    // A missing body would give index -1 and fail here, which the empty value above would not
    // reveal.
    EXPECT_LT(encoded.indexOf(QStringLiteral("subject=")), encoded.indexOf(QStringLiteral("&body=")));
    // Spaces must be %20, since a plus sign in a mailto address stays a plus sign.
    EXPECT_TRUE(encoded.contains(QStringLiteral("Kelvara%20support%20%28version%20")));
}

TEST_F(HelpTest, MailTextsSurviveCharactersThatMeanSomethingInAUrl)
{
    // Unencoded, "&" would start another query item, "%" an escape sequence and, in the body, "#"
    // the fragment. The item count and the empty fragment below catch two of these even if the URL
    // is still valid.
    const QString subject = QStringLiteral("Cycle & turbine = 100 % + more?");
    const QString body = QStringLiteral("Line one\nT = 550 °C; p = 25 MPa #1");
    const QUrl url = Help::mailUrl(QStringLiteral("help@example.com"), subject, body);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(queryValue(url, QStringLiteral("subject")), subject);
    EXPECT_EQ(queryValue(url, QStringLiteral("body")), body);
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 2);
    EXPECT_EQ(url.fragment(), QString());
}

TEST_F(HelpTest, ManualFallsBackToTheProductPageWhenMissing)
{
    QTemporaryDir folder;
    // The empty folder is the only one searched, so a manual among the compiled-in resources
    // cannot be found either.
    Bundle::setSearchFolders({folder.path()});
    Help::openUserManual();
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0], QUrl(Help::productPageAddress()));
}

TEST_F(HelpTest, ManualOpensAsAFileWhenPresent)
{
    QTemporaryDir folder;
    QFile manual(QDir(folder.path()).filePath(QStringLiteral("Kelvara-User-Manual.pdf")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("%PDF-1.4\n");
    // Closing writes out the buffered bytes before the manual is looked up.
    manual.close();
    Bundle::setSearchFolders({folder.path()});

    Help::openUserManual();
    ASSERT_EQ(openedUrls().size(), 1u);
    EXPECT_EQ(openedUrls()[0], QUrl::fromLocalFile(manual.fileName()));
}
