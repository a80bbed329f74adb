// The desktop: files that exist, web and mail links only, programs started with their arguments
// as given and never through a shell.
#include "platform/gui/Desktop.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

using platform::Desktop;
using platform::DesktopRequest;

// Tests that look at requests put a recording hook in place of the desktop; those that need a real
// process clear the hook first.
class TestDesktop : public QObject {
    Q_OBJECT

private:
    // Requests received since init() or the last clear, oldest first. A second record() in the
    // same test goes on adding to this list.
    QList<DesktopRequest> m_requests;

    // The hook's answer becomes the result of the Desktop call, as openFile() shows with both
    // outcomes. The lambda holds this, so the hook must not be called once the test object is
    // gone.
    void record(bool outcome)
    {
        Desktop::setHook([this, outcome](const DesktopRequest& request) {
            m_requests.append(request);
            return outcome;
        });
    }

private slots:
    // Qt Test calls this before each data row as well, so openUrl() can count its requests from
    // zero every time.
    void init() { m_requests.clear(); }
    // Runs even after a failed check or a skip, which is why the tests do not restore the hooks
    // themselves.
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
        // The hook still answers false here, so the two results above would be false either way.
        // The empty list is what shows that no request was made.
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
        // The scheme is right but the host is empty, so the scheme alone does not decide.
        QTest::newRow("http without host") << "http:///path" << false;
        QTest::newRow("empty mail") << "mailto:" << false;
        // QUrl takes this as a relative path with an empty scheme and adds no http of its own.
        QTest::newRow("no scheme") << "exchange.example" << false;
    }

    void openUrl()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        // The hook agrees to everything, so a false result can only mean that openUrl() turned the
        // link down itself, before any request.
        record(true);
        QCOMPARE(Desktop::openUrl(QUrl(link)), opens);
        QCOMPARE(m_requests.size(), opens ? 1 : 0);
    }

    void startProgramPassesArgumentsAsGiven()
    {
        record(true);
        // A blank, quotes, a semicolon and an empty string are what a command line would split,
        // strip or drop. The request must still hold the same four strings.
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
        // With an empty hook the call starts a real process.
        Desktop::setHook({});
        const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
        if (touch.isEmpty())
            QSKIP("no touch program on this system");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A shell would end the command at the semicolon and run touch again for "injected".
        // Without one, touch gets a single argument and makes one file with that whole name.
        const QString literal = QStringLiteral("name; touch injected");
        QVERIFY(Desktop::startProgram(touch, { literal }, dir.path()));
        // The call may return before touch has done its work, so the check is repeated until it
        // holds or times out.
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(literal)));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { literal });
    }

    void startedProgramGetsTheGivenEnvironment()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HV_DESKTOP_GIVEN"), QStringLiteral("пароль с пробелом"));
        environment.remove(QStringLiteral("HV_DESKTOP_OWN"));

        record(true);
        QVERIFY(Desktop::startProgram(QStringLiteral("/opt/prog"), {}, {}, environment));
        QCOMPARE(m_requests.first().environment, environment);
        // Without one, the program inherits this process's environment.
        QVERIFY(Desktop::startProgram(QStringLiteral("/opt/prog"), {}));
        QCOMPARE(m_requests.last().environment.inheritsFromParent(), true);

        Desktop::setHook({});
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        if (sh.isEmpty())
            QSKIP("no sh program on this system");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Set after the copy above was taken, so the child sees this text only if it inherits from
        // this process instead of using the given environment. The expected output therefore ends
        // with a bare bar.
        qputenv("HV_DESKTOP_OWN", "of this process");
        // The script writes what it sees of both variables once it has ended writing.
        const QString script = QStringLiteral("printf '%s|%s' \"$HV_DESKTOP_GIVEN\" \"$HV_DESKTOP_OWN\" > "
                                              "\"$1.part\" && mv \"$1.part\" \"$1\"");
        const QString seen = dir.filePath(QStringLiteral("seen"));
        // After sh -c, the argument following the script becomes $0 and the next one $1, so the
        // second "sh" only fills $0 and seen is the path written to.
        QVERIFY(Desktop::startProgram(
            sh, { QStringLiteral("-c"), script, QStringLiteral("sh"), seen }, dir.path(), environment));
        QTRY_VERIFY(QFileInfo::exists(seen));
        QFile file(seen);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("пароль с пробелом|"));
        qunsetenv("HV_DESKTOP_OWN");
    }

    void missingProgramFails()
    {
        Desktop::setHook({});
        QTemporaryDir dir;
        // The folder is new and empty, so the program cannot exist.
        QVERIFY(!Desktop::startProgram(dir.filePath(QStringLiteral("no-such-program")), {}));
    }
};

HV_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
