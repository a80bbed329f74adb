/*
 * Checks how the updater's parameters are put on a command line and read back, and how the proxy
 * password travels apart from it. The tests start from one good set of values, change a field or
 * two, write the line, split it into parameters and give those to the reader, which must return
 * the same values or refuse the line. The password takes a second path: it goes into a child's
 * environment and is removed from there when taken. That removal is checked twice, within this
 * process by the variable and in a separate probe process by what the kernel shows.
 */
#include "support/TestMain.h"

#include "components/updatercommandline/UpdaterCommandLine.h"

#include <QProcess>

namespace {

// The proxy fields are left as the type sets them, so a test that depends on them has to fill them
// in itself.
UpdaterCommandLine sample()
{
    UpdaterCommandLine line;
    line.ModuleName = QStringLiteral("Harvella");
    line.CurVersion = QStringLiteral("1.0.28.0");
    line.ActVersion = QStringLiteral("1.0.29.0");
    line.InitialDir = QStringLiteral("/opt/Harvella/");
    line.DownloadURL = QStringLiteral("http://updates.exchange.local/Harvella-1.0.29");
    line.Language = QStringLiteral("ru");
    return line;
}

} // namespace

class TestUpdaterCommandLine : public QObject {
    Q_OBJECT
private slots:
    void proxyParametersAsWritten_data()
    {
        // The written column holds the four proxy parameters as they stand in the text, and
        // received holds the same four after splitting. A missing value is written as a quoted
        // blank because an empty pair of quotes would be skipped by the splitter and move the
        // later parameters one place forward.
        QTest::addColumn<QString>("proxyAddress");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("received");
        const QString blank = QStringLiteral(" ");
        QTest::newRow("host, port, user, no password")
            << "proxy.local:3128"
            << "ivanov"
            << "proxy.local 3128 ivanov \" \"" << QStringList { "proxy.local", "3128", "ivanov", blank };
        QTest::newRow("no proxy at all") << ""
                                         << ""
                                         << "\" \" 0 \" \" \" \"" << QStringList { blank, "0", blank, blank };
        QTest::newRow("host without port means port 80")
            << "proxy.local"
            << ""
            << "proxy.local 80 \" \" \" \"" << QStringList { "proxy.local", "80", blank, blank };
        QTest::newRow("empty port means port 80")
            << "proxy.local:"
            << "u"
            << "proxy.local 80 u \" \"" << QStringList { "proxy.local", "80", "u", blank };
        // The port text is present but unreadable, so it gives 0. The default of 80 applies only
        // where a host has no port text at all.
        QTest::newRow("port that is not a number")
            << "proxy.local:http"
            << "u"
            << "proxy.local 0 u \" \"" << QStringList { "proxy.local", "0", "u", blank };
    }
    void proxyParametersAsWritten()
    {
        QFETCH(QString, proxyAddress);
        QFETCH(QString, user);
        QFETCH(QString, written);
        QFETCH(QStringList, received);
        UpdaterCommandLine line = sample();
        const UpdaterCommandLine::ProxyAddress proxy = UpdaterCommandLine::splitProxy(proxyAddress);
        line.ProxyServer = proxy.host;
        line.ProxyPort = proxy.port;
        line.ProxyUser = user;
        line.ProxyPass = QStringLiteral("секрет"); // never on the line

        // The program folder and the download address stand in quotes, while the module name,
        // versions and language do not. A blank in one of the unquoted values therefore splits it
        // in two.
        QCOMPARE(line.commandLine(),
            QStringLiteral("Harvella 1.0.28.0 1.0.29.0 %1 \"/opt/Harvella/\" "
                           "\"http://updates.exchange.local/Harvella-1.0.29\" ru")
                .arg(written));
        const QStringList arguments = line.arguments();
        QCOMPARE(arguments.size(), UpdaterCommandLine::ParameterCount);
        // Module name and two versions take places 0 to 2, so the proxy host, port, user and
        // password placeholder are places 3 to 6.
        QCOMPARE(arguments.mid(3, 4), received);
        QVERIFY(!line.commandLine().contains(QStringLiteral("секрет")));

        // Reading back must undo the placeholder: a user written as a quoted blank has to return
        // as an empty string, not as one blank.
        const std::optional<UpdaterCommandLine> read = UpdaterCommandLine::parse(arguments);
        QVERIFY(read);
        QCOMPARE(read->ModuleName, line.ModuleName);
        QCOMPARE(read->CurVersion, line.CurVersion);
        QCOMPARE(read->ActVersion, line.ActVersion);
        QCOMPARE(read->ProxyServer, line.ProxyServer);
        QCOMPARE(read->ProxyPort, line.ProxyPort);
        QCOMPARE(read->ProxyUser, line.ProxyUser);
        // The line carries only a blank in the password's place, so the reader has nothing to
        // restore here.
        QVERIFY(read->ProxyPass.isEmpty());
        QCOMPARE(read->InitialDir, line.InitialDir);
        QCOMPARE(read->DownloadURL, line.DownloadURL);
        QCOMPARE(read->Language, line.Language);
    }

    // Values the line cannot carry change the parameter count, and the reader refuses the line.
    void valuesThatChangeTheCount_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Nothing is left between two separating blanks, so the splitter finds nine parameters
        // instead of ten.
        QTest::newRow("empty available version") << "ActVersion"
                                                 << "";
        QTest::newRow("empty download address") << "DownloadURL"
                                                << "";
        QTest::newRow("blank in the current version") << "CurVersion"
                                                      << "1.0 beta";
        // The quote inside the value closes the quoted run early. The folder becomes /opt/a, and
        // the rest, from b through the address to ru, joins into one parameter because the quotes
        // now pair differently. That makes nine in place of ten.
        QTest::newRow("quote in the program folder") << "InitialDir"
                                                     << "/opt/a\" b";
    }
    void valuesThatChangeTheCount()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        UpdaterCommandLine line = sample();
        // A field name not listed here falls through to InitialDir, so a data row for another
        // field needs its own branch.
        if (field == QLatin1String("ActVersion"))
            line.ActVersion = value;
        else if (field == QLatin1String("DownloadURL"))
            line.DownloadURL = value;
        else if (field == QLatin1String("CurVersion"))
            line.CurVersion = value;
        else
            line.InitialDir = value;
        QVERIFY(line.arguments().size() != UpdaterCommandLine::ParameterCount);
        QVERIFY(!UpdaterCommandLine::parse(line.arguments()));
    }

    void splitsAsTheRunTimeDoes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("parameters");
        // A backslash does not escape the quote after it, unlike in the usual C argument rules. A
        // Windows folder ending in a backslash can thus be quoted as it is.
        QTest::newRow("backslash before the closing quote is ordinary")
            << "a \"C:\\Program Files\\Harvella\\\" b"
            << QStringList { "a", "C:\\Program Files\\Harvella\\", "b" };
        QTest::newRow("tabs and repeated blanks separate") << "a\t\t b  c" << QStringList { "a", "b", "c" };
        QTest::newRow("quotes inside a parameter are dropped") << "ab\"c d\"e" << QStringList { "abc de" };
        QTest::newRow("two quotes at the start are skipped") << "a \"\" b" << QStringList { "a", "b" };
        // The pair of quotes after x adds nothing to it, and the last pair is followed by no text,
        // so no empty third parameter appears.
        QTest::newRow("empty quoted run ends the list") << "a x\"\" \"\"" << QStringList { "a", "x" };
        QTest::newRow("unterminated quote runs to the end") << "a \"b c" << QStringList { "a", "b c" };
    }
    void splitsAsTheRunTimeDoes()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, parameters);
        QCOMPARE(UpdaterCommandLine::splitCommandLine(line), parameters);
    }

    void readerRefusesBadLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        const QStringList good = sample().arguments();
        QTest::newRow("nine parameters") << good.mid(0, 9);
        QTest::newRow("eleven parameters") << (QStringList(good) << QStringLiteral("extra"));
        QStringList port = good;
        // Place 4 is the port. The row keeps its own copy of the list, so the same variable can be
        // changed again for the next row.
        port[4] = QStringLiteral("80a");
        QTest::newRow("port not a number") << port;
        port[4] = QStringLiteral("70000");
        QTest::newRow("port out of range") << port;
        port[4] = QStringLiteral("-1");
        QTest::newRow("negative port") << port;
        QStringList module = good;
        // The module name has to be a plain name: a path is refused, and so is a bare pair of
        // dots, which contains no separator.
        module[0] = QStringLiteral("../../bin/sh");
        QTest::newRow("module name with a path") << module;
        module[0] = QStringLiteral("..");
        QTest::newRow("module name dot dot") << module;
    }
    void readerRefusesBadLines()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(!UpdaterCommandLine::parse(arguments));
    }

    void blankPortReadsAsZero()
    {
        QStringList arguments = sample().arguments();
        // The writer puts 0 for a missing port, but the reader also takes a lone blank as 0, while
        // text such as 80a is refused.
        arguments[4] = QStringLiteral(" ");
        const std::optional<UpdaterCommandLine> read = UpdaterCommandLine::parse(arguments);
        QVERIFY(read);
        QCOMPARE(read->ProxyPort, 0);
    }

    void passwordTravelsInTheEnvironmentAndIsTakenOnce()
    {
        UpdaterCommandLine line = sample();
        // The blank and the quote would both upset a command line. The environment must carry them
        // unchanged.
        line.ProxyPass = QStringLiteral("pa ss\"word");
        const QProcessEnvironment environment = line.environment(QProcessEnvironment::systemEnvironment());
        QCOMPARE(environment.value(UpdaterCommandLine::passwordVariable()), line.ProxyPass);
        // The environment passed in still holds the variable from the step above, so an empty
        // password has to remove it, not merely leave it unset.
        line.ProxyPass.clear();
        QVERIFY(!line.environment(environment).contains(UpdaterCommandLine::passwordVariable()));

        const QByteArray name = UpdaterCommandLine::passwordVariable().toLatin1();
        qputenv(name.constData(), QStringLiteral("пароль").toUtf8());
        QCOMPARE(UpdaterCommandLine::takePassword(), QStringLiteral("пароль"));
        QVERIFY(!qEnvironmentVariableIsSet(name.constData()));
        // The first call unset the variable, so a second one finds nothing and returns an empty
        // string.
        QVERIFY(UpdaterCommandLine::takePassword().isEmpty());
    }

    // The password is gone from what the kernel shows of the process's start-up environment as
    // soon as it was taken, not only from the variable list.
    void takenPasswordLeavesTheStartUpEnvironment()
    {
        // The process number makes a text unlikely to occur elsewhere in the environment, where a
        // chance match would spoil the search.
        const QString password = QStringLiteral("секрет-%1").arg(QCoreApplication::applicationPid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(UpdaterCommandLine::passwordVariable(), password);
        // A separate process is needed because /proc/self/environ shows the block a process was
        // started with. A variable set later by qputenv would not be seen there.
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(QStringLiteral(HV_TEST_BIN_DIR "/novex_environ_probe"), {});
        QVERIFY(probe.waitForFinished(30000));
        QCOMPARE(probe.exitCode(), 0);
        // The password comes as hex, so blanks or Cyrillic letters cannot disturb the split. If
        // nothing was taken, the third word is missing and the size check fails.
        const QList<QByteArray> report = probe.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(report.size(), 3);
        // Without this first sighting, "gone" would prove nothing, since the text might never have
        // been there.
        QCOMPARE(report[0], QByteArray("seen"));
        QCOMPARE(report[1], QByteArray("gone"));
        QCOMPARE(QString::fromUtf8(QByteArray::fromHex(report[2])), password);
    }
};

// The generated moc source is included below because the Q_OBJECT class is declared in a .cpp file
// and must already be known at that point.
HV_TEST_MAIN(TestUpdaterCommandLine)
#include "tst_updatercommandline.moc"
