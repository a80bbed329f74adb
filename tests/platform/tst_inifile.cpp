/*
 * Checks how ini text is read: names without regard to case, quotes, numbers and Booleans, two
 * encodings, and files that are absent, too large or unreadable. Most tests write their content
 * into one temporary folder through write() and open the path with IniFile; one hands over the
 * bytes directly. The tables look up the special cases gathered in programIni(), which writes its
 * file anew for each row. An absent file reads as empty, while one that exists but cannot be read
 * throws.
 */
#include "support/TestMain.h"

#include "platform/Cp1251.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

using platform::IniFile;

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the bytes as given, with no line-end translation, over any file left by an earlier
    // row. Failure ends the program with qFatal(), because QVERIFY leaves its function with a
    // plain return and does not fit one that returns a value.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write the test ini file %s", qPrintable(path));
        // The QFile is destroyed on return, which flushes and closes it before the caller opens
        // the path.
        return path;
    }

    // The program's ini file as an administrator might have written it.
    QString programIni()
    {
        // The line ends change from CRLF to LF partway, so both are covered. PathLoaderURLType and
        // the section PathLoader each appear twice, to show that the first one counts. The content
        // is plain ASCII and reads the same in either encoding.
        return write(QStringLiteral("Harvella.ini"),
            "; connection settings\r\n"
            "[PathLoader]\r\n"
            "MenuID = main \r\n"
            "AllowSetProxy=0\r\n"
            "PathLoaderURLType=2\r\n"
            "PathLoaderURL=\"http://a.local/ http://b.local/\"\r\n"
            "pathloaderurltype=1\r\n"
            "\r\n"
            "[proxy]\n"
            "ProxyServer='proxy.local:3128'\n"
            "ProxyUser=\"\"\n"
            "ProxyPassword= \"se=cret \" \n"
            "Quoted=\"one' \n"
            "Inner=a \"b\" c\n"
            "[PathLoader]\n"
            "Extra=second section of the same name is not read\n"
            "[Flags]\n"
            "Zero=0\n"
            "Minus=-1\n"
            "Hex=0x10\n"
            "Dollar=$0\n"
            "Word=true\n"
            "Empty=\n"
            "Huge=99999999999\n"
            "Fraction=1,5\n"
            "= no key\n"
            "no equals sign\n");
    }

private slots:
    // If this fails, Qt Test runs none of the test functions, so write() can rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void strings_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("trimmed") << "PathLoader"
                                 << "MenuID"
                                 << "main";
        QTest::newRow("double quotes removed") << "PathLoader"
                                               << "PathLoaderURL"
                                               << "http://a.local/ http://b.local/";
        QTest::newRow("single quotes removed") << "Proxy"
                                               << "ProxyServer"
                                               << "proxy.local:3128";
        // The value is present but empty, so the default must not be used.
        QTest::newRow("empty quotes") << "Proxy"
                                      << "ProxyUser"
                                      << "";
        // The order matters: blanks outside the quotes go first, then the quotes, and the blank
        // before the closing quote stays. The line is split at its first equals sign, so the
        // second belongs to the value.
        QTest::newRow("inside quotes kept, value may hold =") << "Proxy"
                                                              << "ProxyPassword"
                                                              << "se=cret ";
        // The value opens with a double quote and ends with a single one, which is no pair, so
        // only the blank at the end is removed.
        QTest::newRow("unmatched quotes stay") << "Proxy"
                                               << "Quoted"
                                               << "\"one'";
        QTest::newRow("quotes inside stay") << "Proxy"
                                            << "Inner"
                                            << "a \"b\" c";
        QTest::newRow("section and key without regard to case") << "PROXY"
                                                                << "proxyserver"
                                                                << "proxy.local:3128";
        QTest::newRow("first key wins") << "pathloader"
                                        << "PathLoaderURLType"
                                        << "2";
        QTest::newRow("empty value is not the default") << "Flags"
                                                        << "Empty"
                                                        << "";
    }
    void strings()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const IniFile ini(programIni());
        QVERIFY(ini.valueExists(section, key));
        QCOMPARE(ini.readString(section, key, QStringLiteral("default")), value);
    }

    void missingKeysGiveTheDefault()
    {
        const IniFile ini(programIni());
        // Extra stands only under the second [PathLoader], and that section is not merged into the
        // first.
        QCOMPARE(ini.readString(u"PathLoader"_qs, u"Extra"_qs, u"default"_qs), QStringLiteral("default"));
        QCOMPARE(ini.readString(u"Nowhere"_qs, u"MenuID"_qs, u"default"_qs), QStringLiteral("default"));
        // The line "= no key" must not create an entry with an empty name.
        QVERIFY(!ini.valueExists(u"Flags"_qs, QString()));
        QVERIFY(!ini.valueExists(u"Flags"_qs, u"no equals sign"_qs));
        QVERIFY(!ini.valueExists(u"PathLoader"_qs, u"; connection settings"_qs));
        QVERIFY(ini.sectionExists(u"FLAGS"_qs));
        QVERIFY(!ini.sectionExists(u"Settings"_qs));
    }

    void integersAndBooleans_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        // Default 7 for integers and true for Booleans.
        QTest::newRow("0 is false") << "Zero" << 0 << false;
        QTest::newRow("any other number is true") << "Minus" << -1 << true;
        QTest::newRow("hexadecimal 0x") << "Hex" << 16 << true;
        // The dollar sign marks hexadecimal, so this is the number 0 and the Boolean is false.
        QTest::newRow("hexadecimal $") << "Dollar" << 0 << false;
        // Booleans are read as numbers, so the word true has no meaning of its own. The result is
        // the default, and booleanDefaultFalse() gets false from the same line.
        QTest::newRow("a word is not a number") << "Word" << 7 << true;
        QTest::newRow("empty is not a number") << "Empty" << 7 << true;
        // 99999999999 is above 2147483647. It falls back to the default and is not cut down to 32
        // bits.
        QTest::newRow("out of integer range") << "Huge" << 7 << true;
        QTest::newRow("fraction") << "Fraction" << 7 << true;
        QTest::newRow("missing") << "Missing" << 7 << true;
    }
    void integersAndBooleans()
    {
        QFETCH(QString, key);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        const IniFile ini(programIni());
        // No line in the section holds 7, so a 7 can only be the default.
        QCOMPARE(ini.readInteger(u"Flags"_qs, key, 7), integer);
        QCOMPARE(ini.readBool(u"Flags"_qs, key, true), boolean);
    }

    void booleanDefaultFalse()
    {
        const IniFile ini(programIni());
        QCOMPARE(ini.readBool(u"Flags"_qs, u"Word"_qs, false), false);
        QCOMPARE(ini.readBool(u"PathLoader"_qs, u"AllowSetProxy"_qs, true), false);
    }

    void cp1251FileIsDecoded()
    {
        const QString text = QStringLiteral("[Proxy]\r\nProxyUser=Иванов\r\n[Раздел]\r\nКлюч=значение\r\n");
        // There is no byte order mark, so the bytes are taken as Windows-1251.
        const IniFile ini(write(u"cp1251.ini"_qs, platform::toCp1251(text)));
        QCOMPARE(ini.readString(u"Proxy"_qs, u"ProxyUser"_qs), QStringLiteral("Иванов"));
        // Ignoring case has to work for Cyrillic names too, not just for ASCII.
        QCOMPARE(ini.readString(u"РАЗДЕЛ"_qs, u"ключ"_qs), QStringLiteral("значение"));
    }

    void utf8FileWithByteOrderMark()
    {
        // The first three bytes mark UTF-8 and must be dropped: left in place, they would stand
        // before the bracket and hide the section line.
        const IniFile ini(write(u"utf8.ini"_qs, "\xEF\xBB\xBF[Proxy]\nProxyUser=Пётр\n"));
        QCOMPARE(ini.readString(u"Proxy"_qs, u"ProxyUser"_qs), QStringLiteral("Пётр"));
    }

    void contentReadElsewhereFollowsTheSameRules()
    {
        const IniFile ini = IniFile::fromContent(
            platform::toCp1251(QStringLiteral("[Proxy]\nHTTP server= 'прокси:8080' \n")));
        QCOMPARE(ini.readString(u"proxy"_qs, u"http SERVER"_qs), QStringLiteral("прокси:8080"));
        // Content that came from no file has no path to report.
        QVERIFY(ini.path().isEmpty());
    }

    void missingFileReadsAsEmpty()
    {
        const IniFile ini(m_dir.filePath(u"absent.ini"_qs));
        QVERIFY(!ini.sectionExists(u"Proxy"_qs));
        QCOMPARE(ini.readString(u"Proxy"_qs, u"ProxyServer"_qs), QString());
        QCOMPARE(ini.readBool(u"PathLoader"_qs, u"AllowSetProxy"_qs, true), true);
        QCOMPARE(ini.readInteger(u"PathLoader"_qs, u"PathLoaderURLType"_qs, 0), 0);
    }

    void keysBeforeAnySectionAreIgnored()
    {
        const IniFile ini(write(u"nosection.ini"_qs, "ProxyServer=x\n[Proxy]\nProxyUser=y\n"));
        QCOMPARE(ini.readString(u"Proxy"_qs, u"ProxyServer"_qs, u"none"_qs), QStringLiteral("none"));
        QCOMPARE(ini.readString(u"Proxy"_qs, u"ProxyUser"_qs), QStringLiteral("y"));
    }

    void oversizedFileIsRefused()
    {
        QByteArray content("[Proxy]\nProxyServer=x\n");
        // The filler alone reaches the limit and the 22 bytes before it go over, whatever value
        // MaxFileSize has. Semicolons make it a comment line, so its size is the only reason to
        // refuse it.
        content.append(QByteArray(IniFile::MaxFileSize, ';'));
        const QString path = write(u"huge.ini"_qs, content);
        QVERIFY_THROWS_EXCEPTION(platform::IniFileError, IniFile { path });
    }

    void unreadableFileIsAnError()
    {
        // A folder where the file should be exists but cannot be read as a file.
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder.ini"_qs));
        QVERIFY_THROWS_EXCEPTION(platform::IniFileError, IniFile { m_dir.filePath(u"folder.ini"_qs) });
    }
};

HV_TEST_MAIN(TestIniFile)
#include "tst_inifile.moc"
