// The connection settings the connect command reads from the program's and the user's ini files,
// the splitting of the configured locator list, and the advice shown when service location fails.
#include "bidloader/datamodule/ConnectionSettings.h"
#include "platform/IniFile.h"
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include <optional>

using pathloader::TPathLoader;

// Makes the optional list storable in a QVariant, which is how QtTest keeps table cells between
// addColumn and QFETCH. The macro must stand at global scope and before the first use of the type
// as a column.
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestConnectionSettings : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before readsBothFiles and then calls that slot once per row. Cells are
    // matched to columns by position, so a new column needs a value at the same place in each row.
    void readsBothFiles_data()
    {
        QTest::addColumn<QString>("programIni"); // empty: no file
        QTest::addColumn<QString>("userIni"); // empty: no file
        QTest::addColumn<QString>("menuId");
        QTest::addColumn<bool>("allowSetProxy");
        // The enum travels as an int, so it needs no meta-type of its own; the rows and the
        // comparison cast it.
        QTest::addColumn<int>("urlType");
        // Two kinds of "nothing" are kept apart here: no value means the component's own list
        // stays, an empty list means it is replaced by nothing.
        QTest::addColumn<std::optional<QStringList>>("urls");
        QTest::addColumn<QStringList>("proxy");
        // Tells whether the callback that supplies the user's path is called at all, not whether a
        // file exists there.
        QTest::addColumn<bool>("userIniAsked");

        // The user names are Cyrillic, so the proxy rows also check that non-ASCII values survive
        // being written and read back.
        const QString programProxy = QStringLiteral(
            "[Proxy]\nProxyServer=program.proxy:3128\nProxyUser=программа\nProxyPassword=p1\n");
        const QString userProxy = QStringLiteral(
            "[Proxy]\nProxyServer=user.proxy:8080\nProxyUser=пользователь\nProxyPassword=u1\n");
        const QStringList programTriple { "program.proxy:3128", "программа", "p1" };
        const QStringList userTriple { "user.proxy:8080", "пользователь", "u1" };
        const QStringList emptyTriple { "", "", "" };
        const std::optional<QStringList> kept;

        // Without the program's file AllowSetProxy is true, so the user's path is still asked for,
        // although no file is there either.
        QTest::newRow("no files: defaults, proxy from the user's file")
            << QString() << QString() << "" << true << int(TPathLoader::plDefault) << kept << emptyTriple
            << true;
        // AllowSetProxy is absent from this file and defaults to true, which is why the user's
        // triple is expected.
        QTest::newRow("type 0") << "[PathLoader]\nPathLoaderURLType=0\nMenuID=Кварис\n"
                                << userProxy << "Кварис" << true << int(TPathLoader::plDefault) << kept
                                << userTriple << true;
        // An address in the file has no effect unless the type is 2, so the expected list has no
        // value.
        QTest::newRow("type 1 keeps the component's list")
            << "[PathLoader]\nPathLoaderURLType=1\nPathLoaderURL=http://ignored\n"
            << QString() << "" << true << int(TPathLoader::plLocal) << kept << emptyTriple << true;
        QTest::newRow("type 2 takes the configured list")
            << "[PathLoader]\nPathLoaderURLType=2\nPathLoaderURL=http://a;http://b\n"
            << QString() << "" << true << int(TPathLoader::plCustom)
            << std::optional<QStringList>({ "http://a", "http://b" }) << emptyTriple << true;
        // QStringList is spelled out to get an optional that holds an empty list. Type 2 without
        // PathLoaderURL must differ from "keep the component's list".
        QTest::newRow("type 2 without a list")
            << "[PathLoader]\nPathLoaderURLType=2\n"
            << QString() << "" << true << int(TPathLoader::plCustom)
            << std::optional<QStringList>(QStringList {}) << emptyTriple << true;
        // A number outside the known types falls back to the default instead of failing; the next
        // row expects the same for text that is not a number.
        QTest::newRow("type 7 is the default")
            << "[PathLoader]\nPathLoaderURLType=7\n"
            << QString() << "" << true << int(TPathLoader::plDefault) << kept << emptyTriple << true;
        QTest::newRow("type not a number is the default")
            << "[PathLoader]\nPathLoaderURLType=custom\n"
            << QString() << "" << true << int(TPathLoader::plDefault) << kept << emptyTriple << true;
        // The user's file has the section but no keys. The program's proxy must not fill the gap,
        // so the triple is empty.
        QTest::newRow("user may set the proxy: the user's file alone")
            << "[PathLoader]\nAllowSetProxy=1\n" + programProxy << "[Proxy]\n"
            << "" << true << int(TPathLoader::plDefault) << kept << emptyTriple << true;
        QTest::newRow("user may set the proxy: the user's triple")
            << "[PathLoader]\nAllowSetProxy=1\n" + programProxy << userProxy << "" << true
            << int(TPathLoader::plDefault) << kept << userTriple << true;
        // With AllowSetProxy=0 the callback must not run, even though a user's file with another
        // proxy exists.
        QTest::newRow("proxy fixed: the program's file, the user's is not read")
            << "[PathLoader]\nAllowSetProxy=0\n" + programProxy << userProxy << "" << false
            << int(TPathLoader::plDefault) << kept << programTriple << false;
        // The reverse gap: the program's file fixes the proxy but names none, and the user's
        // values must not be used instead.
        QTest::newRow("proxy fixed without keys: empty triple")
            << "[PathLoader]\nAllowSetProxy=0\n"
            << userProxy << "" << false << int(TPathLoader::plDefault) << kept << emptyTriple << false;
    }

    void readsBothFiles()
    {
        QFETCH(QString, programIni);
        QFETCH(QString, userIni);
        QFETCH(QString, menuId);
        QFETCH(bool, allowSetProxy);
        QFETCH(int, urlType);
        QFETCH(std::optional<QStringList>, urls);
        QFETCH(QStringList, proxy);
        QFETCH(bool, userIniAsked);

        testsupport::TempFolder folder;
        const QString programPath = folder.filePath(QStringLiteral("Harvella.ini"));
        // Both files have the same name, so the user's one goes into a subfolder to keep it from
        // overwriting the program's.
        const QString userPath = folder.filePath(QStringLiteral("user/Harvella.ini"));
        // An empty text leaves the file missing, so these rows test an absent file, not an empty
        // one.
        if (!programIni.isEmpty())
            folder.writeText(QStringLiteral("Harvella.ini"), programIni);
        if (!userIni.isEmpty())
            folder.writeText(QStringLiteral("user/Harvella.ini"), userIni);
        bool asked = false;
        // The user's path is passed as a callback, which lets the test record whether it was
        // requested.
        const ConnectionSettings settings = readConnectionSettings(programPath, [&] {
            asked = true;
            return userPath;
        });

        QCOMPARE(settings.MenuID, menuId);
        QCOMPARE(settings.AllowSetProxy, allowSetProxy);
        QCOMPARE(int(settings.PathLoaderURLType), urlType);
        QCOMPARE(settings.PathLoaderURL, urls);
        // The outer parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into extra macro arguments.
        QCOMPARE(
            (QStringList { settings.proxy.proxy, settings.proxy.userName, settings.proxy.password }), proxy);
        QCOMPARE(asked, userIniAsked);
    }

    // A missing file gives defaults, but a file one byte over the size limit must raise
    // IniFileError rather than be taken as missing.
    void unreadableFileIsAnError()
    {
        testsupport::TempFolder folder;
        const QString tooLarge = folder.write(
            QStringLiteral("Harvella.ini"), QByteArray(platform::IniFile::MaxFileSize + 1, 'x'));
        QVERIFY_THROWS_EXCEPTION(
            platform::IniFileError, readConnectionSettings(tooLarge, [] { return QString(); }));
    }

    // Blanks and semicolons both separate items. Blanks next to a semicolon belong to that one
    // separator, while each further semicolon adds an empty item.
    void splitsTheLocatorList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");

        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("one") << "http://a" << QStringList { "http://a" };
        QTest::newRow("semicolons") << "http://a;http://b" << QStringList { "http://a", "http://b" };
        QTest::newRow("blanks separate too") << "http://a http://b" << QStringList { "http://a", "http://b" };
        QTest::newRow("a run of blanks is one separator")
            << "http://a    http://b" << QStringList { "http://a", "http://b" };
        QTest::newRow("blanks around a semicolon")
            << "http://a ;  http://b" << QStringList { "http://a", "http://b" };
        QTest::newRow("quoted item keeps blanks and semicolons")
            << "\"http://a b;c\";http://d" << QStringList { "http://a b;c", "http://d" };
        // A semicolon as the very last character opens one more, empty item: three addresses give
        // four items.
        QTest::newRow("quoted with blanks, then blank-separated, trailing semicolon")
            << "\"http://a b\";http://c  http://d;"
            << QStringList { "http://a b", "http://c", "http://d", "" };
        QTest::newRow("doubled quote inside quotes") << "\"a\"\"b\"" << QStringList { "a\"b" };
        QTest::newRow("unclosed quote runs to the end") << "\"http://a b" << QStringList { "http://a b" };
        QTest::newRow("two semicolons give an empty item") << "a;;b" << QStringList { "a", "", "b" };
        QTest::newRow("leading blanks skipped") << "   a" << QStringList { "a" };
        // Differs from a bare trailing semicolon: with a blank after it, no empty item follows.
        QTest::newRow("trailing semicolon and blank: no empty item") << "a; " << QStringList { "a" };
        QTest::newRow("only a semicolon") << ";" << QStringList { "", "" };
    }

    void splitsTheLocatorList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(splitDelimitedText(text), items);
    }

    // Status 0 stands for "no status known"; only then are the digits in the text looked at.
    void adviceForLocatorFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        const QString forbidden = QStringLiteral("Доступ запрещен! Установите режим защищенного соединения!");
        const QString notFound = QStringLiteral("Сервер не найден");
        const QString unavailable = QStringLiteral("Сервис не доступен");
        const QString proxyAuth = QStringLiteral("Требуется авторизация на proxy-сервере");

        QTest::newRow("status 403") << 403 << "Forbidden" << forbidden;
        QTest::newRow("status 404") << 404 << "Not Found" << notFound;
        QTest::newRow("status 503") << 503 << "Service Unavailable" << unavailable;
        QTest::newRow("status 407") << 407 << "Proxy Authentication Required" << proxyAuth;
        QTest::newRow("other status: its own text") << 500 << "Internal Server Error"
                                                    << "Internal Server Error";
        // The text contains 403 inside 4030, but the known status 404 decides.
        QTest::newRow("status decides over digits in the text")
            << 404 << "http://host:4030/ answered 404" << notFound;
        // The address contains 403, yet status 502 is known and has no advice, so the text is
        // returned unchanged.
        QTest::newRow("status without advice ignores digits in the text")
            << 502 << "Bad gateway at 10.0.403.1"
            << "Bad gateway at 10.0.403.1";
        QTest::newRow("no status: 403 in the text") << 0 << "HTTP/1.1 403 Forbidden" << forbidden;
        // The order of the checks decides, not the position in the text: 404 comes first here and
        // 403 still wins.
        QTest::newRow("no status: 404 and 403, 403 wins") << 0 << "404 after 403" << forbidden;
        QTest::newRow("no status: 404 in the text") << 0 << "(404) Ресурс не найден" << notFound;
        QTest::newRow("no status: 503 in the text") << 0 << "503" << unavailable;
        QTest::newRow("no status: 407 in the text") << 0 << "error 407" << proxyAuth;
        QTest::newRow("no status, no number: the text")
            << 0 << "A connection with the server could not be established"
            << "A connection with the server could not be established";
    }

    void adviceForLocatorFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QCOMPARE(locateErrorMessage(status, text), message);
    }
};

HV_TEST_MAIN(TestConnectionSettings)
#include "tst_connectionsettings.moc"
