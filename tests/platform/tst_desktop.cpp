// The desktop: files that exist, web and mail links only, programs started with their arguments
// as given and never through a shell.
#include "platform/Desktop.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using platform::Desktop;
using platform::DesktopRequest;

class TestDesktop : public QObject {
    Q_OBJECT

private:
    QList<DesktopRequest> m_requests;

    void record(bool outcome)
    {
        Desktop::setHook([this, outcome](const DesktopRequest& request) {
            m_requests.append(request);
            return outcome;
        });
    }

private slots:
    void init() { m_requests.clear(); }
    void cleanup() { testsupport::installStrictHooks(); }

    void openFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("справка.chm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        record(true);
        QVERIFY(Desktop::openFile(path));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().kind, DesktopRequest::Kind::OpenFile);
        QCOMPARE(m_requests.first().target, QFileInfo(path).absoluteFilePath());

        record(false);
        QVERIFY(!Desktop::openFile(path)); // the desktop has no program for it

        // Missing files and folders never reach the desktop.
        m_requests.clear();
        QVERIFY(!Desktop::openFile(dir.filePath(QStringLiteral("нет.chm"))));
        QVERIFY(!Desktop::openFile(dir.path()));
        QVERIFY(m_requests.isEmpty());
    }

    void openUrl_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");

        QTest::newRow("http") << "http://exchange.example/help" << true;
        QTest::newRow("https") << "https://exchange.example/" << true;
        QTest::newRow("mail") << "mailto:support@exchange.example" << true;
        QTest::newRow("capital scheme") << "HTTPS://exchange.example/" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("ftp") << "ftp://exchange.example/" << false;
        QTest::newRow("http without host") << "http:///path" << false;
        QTest::newRow("empty mail") << "mailto:" << false;
        QTest::newRow("no scheme") << "exchange.example" << false;
    }

    void openUrl()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        record(true);
        QCOMPARE(Desktop::openUrl(QUrl(link)), opens);
        QCOMPARE(m_requests.size(), opens ? 1 : 0);
    }

    void startProgramPassesArgumentsAsGiven()
    {
        record(true);
        const QStringList arguments { QStringLiteral("a b"), QStringLiteral("\"C:\\Program Files\""),
            QStringLiteral("; rm -rf x"), QString() };
        QVERIFY(Desktop::startProgram(QStringLiteral("/opt/prog"), arguments, QStringLiteral("/tmp")));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().kind, DesktopRequest::Kind::StartProgram);
        QCOMPARE(m_requests.first().arguments, arguments);
        QCOMPARE(m_requests.first().workingDirectory, QStringLiteral("/tmp"));
        QVERIFY(!Desktop::startProgram(QString(), {}));
    }

    void startedProgramSeesNoShell()
    {
        Desktop::setHook({});
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        if (touch.isEmpty())
            QSKIP("no touch program on this system");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString literal = QStringLiteral("name; touch injected");
        QVERIFY(Desktop::startProgram(touch, { literal }, dir.path()));
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(literal)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { literal });
    }

    void missingProgramFails()
    {
        Desktop::setHook({});
        QTemporaryDir dir;
        QVERIFY(!Desktop::startProgram(dir.filePath(QStringLiteral("no-such-program")), {}));
    }
};

HV_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
