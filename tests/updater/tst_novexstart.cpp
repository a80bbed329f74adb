#include "support/TestMain.h"

#include "components/updatercommandline/UpdaterCommandLine.h"

#include <QProcess>

// Novex started as a program: a line it cannot read ends it at once, without a window.
class TestNovexStart : public QObject {
    Q_OBJECT
private slots:
    void badLineEndsWithoutWindow_data()
    {
        UpdaterCommandLine line;
        line.ModuleName = QStringLiteral("Harvella");
        line.CurVersion = QStringLiteral("1.0.28.0");
        line.ActVersion = QStringLiteral("1.0.29.0");
        line.InitialDir = QStringLiteral("/opt/Harvella/");
        line.DownloadURL = QStringLiteral("http://127.0.0.1:1/Harvella");
        line.Language = QStringLiteral("ru");
        const QStringList good = line.arguments();
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no parameters") << QStringList();
        QTest::newRow("nine parameters") << good.mid(0, 9);
        QTest::newRow("eleven parameters") << (QStringList(good) << QStringLiteral("-style"));
        QStringList port = good;
        port[4] = QStringLiteral("eighty");
        QTest::newRow("port neither blank nor number") << port;
    }
    void badLineEndsWithoutWindow()
    {
        QFETCH(QStringList, arguments);
        QProcess novex;
        novex.start(QStringLiteral(HV_TEST_BIN_DIR "/Novex"), arguments);
        // A window would wait for the user; an unreadable line ends the program by itself.
        QVERIFY(novex.waitForFinished(30000));
        QCOMPARE(novex.exitStatus(), QProcess::NormalExit);
        QCOMPARE(novex.exitCode(), 1);
    }
};

HV_TEST_MAIN(TestNovexStart)
#include "tst_novexstart.moc"
