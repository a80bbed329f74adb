// What TPathLoader makes of its settings and of a locator's reply, without a locator.
#include "components/pathloader/PathLoaderReply.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/pathloader/zkrPathLoaderThread.h"
#include "platform/Settings.h"

#include "support/TestMain.h"

using namespace pathloader;
using platform::Setting;
using platform::Settings;

// Table-driven checks: each *_data function fills rows that Qt Test feeds to the function of the
// same name, one call a row. Between them they cover the way from settings to URL text, from URL
// text to a URL list, and from a reply's address text to the chosen connection's addresses.
class TestPathLoaderReply : public QObject {
    Q_OBJECT
private slots:
    // Settings are static and outlive a test. Qt Test calls this after each function and each data
    // row, also after a failed one, so hosts set in one row cannot leak into the next.
    void cleanup() { Settings::resetToDefaults(); }
    void construction();
    void urlTextByType_data();
    void urlTextByType();
    void locatorUrlLines_data();
    void locatorUrlLines();
    void textLinesAsAStringListTakesThem_data();
    void textLinesAsAStringListTakesThem();
    void chosenConnectionPaths();
    void incompleteReplies_data();
    void incompleteReplies();
};

// The hosts are set before the loader is built, so the expected URLs rest on known values: host
// first, address second.
void TestPathLoaderReply::construction()
{
    Settings::set(Setting::LocatorHost, QStringLiteral("locator.example"));
    Settings::set(Setting::LocatorAddress, QStringLiteral("192.0.2.7"));
    TPathLoader loader;
    QCOMPARE(loader.PathLoaderURL(),
        QStringList({ "http://locator.example/scripts/PathLoaderSrv.dll",
            "http://192.0.2.7/scripts/PathLoaderSrv.dll" }));
    QCOMPARE(loader.PathLoaderURLType(), TPathLoader::plDefault);
    QCOMPARE(loader.ConnectionDelay(), 3);
    QVERIFY(loader.AllowSetProxy());
    QCOMPARE(loader.Language(), TPathLoader::plRussian);
    QVERIFY(loader.Paths().isEmpty());

    // About is fixed: writing restores it.
    const QString about = loader.About();
    QVERIFY(!about.isEmpty());
    loader.setProperty("About", QStringLiteral("other"));
    QCOMPARE(loader.property("About").toString(), about);

    // The URL list's setter copies the lines given.
    QStringList urls { QStringLiteral("http://a") };
    loader.setPathLoaderURL(urls);
    // Changing the caller's list afterwards must leave the loader's list at one entry.
    urls.append(QStringLiteral("http://b"));
    QCOMPARE(loader.PathLoaderURL(), QStringList { "http://a" });
}

// Rows for default and local also carry a custom list, to show that it is ignored there. The
// result is a single text with one URL a line.
void TestPathLoaderReply::urlTextByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("custom");
    QTest::addColumn<QString>("expected");
    const QString defaults = QStringLiteral(
        "http://locator.example:8080/scripts/PathLoaderSrv.dll\nhttp://192.0.2.7/scripts/PathLoaderSrv.dll");
    QTest::newRow("default") << int(TPathLoader::plDefault) << QStringList { "http://custom" } << defaults;
    QTest::newRow("local") << int(TPathLoader::plLocal) << QStringList { "http://custom" }
                           << "http://locator.lan/scripts/PathLoaderSrv.dll";
    // The empty entry stays as a blank line: urlText() joins without filtering, and locatorUrls()
    // is what drops blanks.
    QTest::newRow("custom") << int(TPathLoader::plCustom) << QStringList { "http://one", "", "http://two" }
                            << "http://one\n\nhttp://two";
    // With no custom line to use, the type falls back to both default URLs.
    QTest::newRow("custom but empty") << int(TPathLoader::plCustom) << QStringList() << defaults;
}

// The host carries a port here, which must reach the URL unchanged. The address has none and gets
// none.
void TestPathLoaderReply::urlTextByType()
{
    QFETCH(int, type);
    QFETCH(QStringList, custom);
    QFETCH(QString, expected);
    Settings::set(Setting::LocatorHost, QStringLiteral("locator.example:8080"));
    Settings::set(Setting::LocatorAddress, QStringLiteral("192.0.2.7"));
    Settings::set(Setting::LocalLocatorHost, QStringLiteral("locator.lan"));
    TPathLoader loader;
    loader.setPathLoaderURLType(TPathLoader::TPathLoaderURLType(type));
    loader.setPathLoaderURL(custom);
    QCOMPARE(loader.urlText(), expected);
}

void TestPathLoaderReply::locatorUrlLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("urls");
    QTest::newRow("two") << "http://a\nhttp://b" << QStringList { "http://a", "http://b" };
    // Lines holding only white space vanish and the rest are trimmed, so a stray CR or tab never
    // becomes part of a URL.
    QTest::newRow("blank between, trimmed")
        << " http://a \n   \r\nhttp://b\t" << QStringList { "http://a", "http://b" };
    QTest::newRow("trailing blank line") << "http://a\n" << QStringList { "http://a" };
    QTest::newRow("only blanks") << " \n\t\n" << QStringList();
}

void TestPathLoaderReply::locatorUrlLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, urls);
    QCOMPARE(locatorUrls(text), urls);
}

// Unlike locatorUrls(), textLines() keeps empty lines. A break ends a line and does not start
// another: "A\n" is one line, "\n" is one empty line, and "" is none. CR LF counts as one break.
void TestPathLoaderReply::textLinesAsAStringListTakesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one") << "ЗОКР" << QStringList { "ЗОКР" };
    QTest::newRow("final break") << "A\n" << QStringList { "A" };
    QTest::newRow("LF, CR LF and CR") << "A\nB\r\nC\rD" << QStringList { "A", "B", "C", "D" };
    QTest::newRow("empty line kept") << "A\n\nB" << QStringList { "A", "", "B" };
    QTest::newRow("only a break") << "\n" << QStringList { "" };
}

void TestPathLoaderReply::textLinesAsAStringListTakesThem()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(textLines(text), lines);
}

// Each line of the text belongs to one connection, with tabs between its addresses. The index
// counts from 0, so 1 picks the b line. The caption does not select anything; it appears in error
// messages.
void TestPathLoaderReply::chosenConnectionPaths()
{
    const QString paths = QStringLiteral("a0\ta1\ta2\ta3\nb0\tb1\tb2\tb3\n");
    QCOMPARE(connectionPaths(paths, 1, QStringLiteral("B")), QStringList({ "b0", "b1", "b2", "b3" }));
    QCOMPARE(connectionPaths(paths, 0, QStringLiteral("A")), QStringList({ "a0", "a1", "a2", "a3" }));
    // More than four addresses are kept as they come.
    QCOMPARE(connectionPaths(QStringLiteral("a0\ta1\ta2\ta3\ta4"), 0, QStringLiteral("A")).size(), 5);
}

void TestPathLoaderReply::incompleteReplies_data()
{
    QTest::addColumn<QString>("paths");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("error");
    const QString missing
        = QStringLiteral("Сервер подключения не передал адреса сервисов для подключения «B»");
    QTest::newRow("fewer lines than captions") << "a0\ta1\ta2\ta3" << 1 << missing;
    // The empty line must keep its place. If it were skipped, index 1 would silently give the
    // addresses of c.
    QTest::newRow("empty line for the choice") << "a0\ta1\ta2\ta3\n\nc0\tc1\tc2\tc3" << 1 << missing;
    QTest::newRow("no paths at all") << "" << 1 << missing;
    // Index 1 finds a line, but splitting it gives b0, b1 and b2, hence "3 из 4" in the message.
    QTest::newRow("three addresses")
        << "a0\ta1\ta2\ta3\nb0\tb1\tb2" << 1
        << "Сервер подключения передал для подключения «B» неполный список адресов "
           "сервисов: 3 из 4";
}

// The connect sequence reads four addresses: a reply that cannot give them is a worded error.
void TestPathLoaderReply::incompleteReplies()
{
    QFETCH(QString, paths);
    QFETCH(int, index);
    QFETCH(QString, error);
    try {
        connectionPaths(paths, index, QStringLiteral("B"));
        // Reached only when nothing was thrown; without it such a row would pass unnoticed.
        QFAIL("an incomplete reply was accepted");
    } catch (const PathLoaderReplyError& e) {
        // The whole text is compared, including the caption "B" passed in above.
        QCOMPARE(e.message(), error);
    }
}

HV_TEST_MAIN(TestPathLoaderReply)
#include "tst_pathloaderreply.moc"
