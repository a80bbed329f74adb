#include "ScriptedWorker.h"

#include "components/common/WorkerThread.h"
#include "platform/Settings.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QProcess>

using namespace testworker;
using components::liveWorkerCount;
using components::withStatusCode;

Q_DECLARE_METATYPE(testworker::Action)

class TestComponentWorker : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void oneDeliveryPerAttempt_data();
    void oneDeliveryPerAttempt();
    void abortDeliversNothing();
    void detachedFormReceivesNothing();
    void formDestroyedWhileWorkerRuns();
    void newAttemptDropsThePrevious();
    void progressReachesTheWaitingForm();
    void stopEndsTheAttemptSilently();
    void quitEndsWorkerBlockedInCall();
    void stopBeforeTheCallMakesNone();
    void quitLeavesRunningWorkerAlone();
    void processQuitsAtOnceWithWorkerInCall();
};

// Every worker of a test has ended and been freed before the next test.
void TestComponentWorker::cleanup()
{
    QTRY_COMPARE(liveWorkerCount(), 0);
    platform::Settings::resetToDefaults();
}

void TestComponentWorker::oneDeliveryPerAttempt_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    QTest::newRow("result") << Action::Succeed << "paths"
                            << "";
    QTest::newRow("service answered False") << Action::FailWithCode << ""
                                            << "Меню не найдено";
    QTest::newRow("HTTP status") << Action::FailSoapHttp << ""
                                 << "(404) Ресурс не найден";
    QTest::newRow("other failure") << Action::FailPlain << ""
                                   << "Ответ не прочитан";
}

// Exactly one of send-data and send-error reaches the form, on the form's thread, and ends the wait.
void TestComponentWorker::oneDeliveryPerAttempt()
{
    QFETCH(Action, action);
    QFETCH(QString, data);
    QFETCH(QString, error);
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(action, probe);
    QVERIFY(form.link->inProcess());
    QTRY_COMPARE(liveWorkerCount(), 0);

    QCOMPARE(form.data, data.isEmpty() ? QStringList() : QStringList { data });
    QCOMPARE(form.errors.size(), error.isEmpty() ? 0 : 1);
    if (!error.isEmpty())
        QCOMPARE(withStatusCode(form.errors.first()), error);
    QVERIFY(!form.deliveredOffThread);
    QVERIFY(!form.link->inProcess());
    QVERIFY(probe->destroyedOnOwnThread);
}

// The silent abort is never reported: the form keeps waiting.
void TestComponentWorker::abortDeliversNothing()
{
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::Abort, probe);
    QTRY_VERIFY(probe->destroyed);
    QTRY_COMPARE(liveWorkerCount(), 0);
    QVERIFY(form.data.isEmpty());
    QVERIFY(form.errors.isEmpty());
    QVERIFY(form.link->inProcess());
}

void TestComponentWorker::detachedFormReceivesNothing()
{
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::Succeed, probe, true);
    form.link->detach();
    QVERIFY(!form.link->inProcess());
    probe->gate.release();
    QTRY_COMPARE(liveWorkerCount(), 0);
    QVERIFY(form.data.isEmpty());
    QVERIFY(form.errors.isEmpty());
    QVERIFY(probe->destroyedOnOwnThread);
}

// A form may be freed while its worker still runs; the worker ends by itself later, frees what it
// owns, and its delivery goes nowhere.
void TestComponentWorker::formDestroyedWhileWorkerRuns()
{
    auto probe = std::make_shared<Probe>();
    auto form = std::make_unique<Form>();
    form->startAttempt(Action::FailPlain, probe, true);
    form.reset();
    probe->gate.release();
    QTRY_COMPARE(liveWorkerCount(), 0);
    QVERIFY(probe->destroyedOnOwnThread);
}

// "Try again" while an earlier attempt still runs: only the new attempt's delivery counts.
void TestComponentWorker::newAttemptDropsThePrevious()
{
    auto first = std::make_shared<Probe>();
    auto second = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::FailPlain, first, true);
    form.startAttempt(Action::Succeed, second, true);
    second->gate.release();
    QTRY_COMPARE(form.data, QStringList { "paths" });
    first->gate.release();
    QTRY_COMPARE(liveWorkerCount(), 0);
    QCOMPARE(form.data, QStringList { "paths" });
    QVERIFY(form.errors.isEmpty());
}

// Progress comes in order on the form's thread, before the result.
void TestComponentWorker::progressReachesTheWaitingForm()
{
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::ReportProgress, probe);
    QTRY_COMPARE(form.data, QStringList { "paths" });
    QCOMPARE(form.progress, (QList<int> { 1, 2 }));
    QVERIFY(!form.deliveredOffThread);
}

// A form that stops its attempt gets nothing more from it, progress included.
void TestComponentWorker::stopEndsTheAttemptSilently()
{
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::ReportProgress, probe, true);
    form.link->stop();
    QVERIFY(!form.link->inProcess());
    probe->gate.release();
    QTRY_COMPARE(liveWorkerCount(), 0);
    QVERIFY(form.data.isEmpty());
    QVERIFY(form.progress.isEmpty());
}

// A worker blocked in a SOAP call to a server that took the request and never answers: quitting
// aborts the call, the worker's thread ends and is freed, and nothing reaches the form. The wait
// allowed is far below the call's own time-out, so only the abort can have ended it.
void TestComponentWorker::quitEndsWorkerBlockedInCall()
{
    platform::Settings::set(platform::Setting::SoapTimeoutMs, 600000);
    testsupport::HttpServer server;
    server.setHandler([](const testsupport::HttpRequest&) { return testsupport::HttpReply::neverAnswer(); });
    server.start();
    auto probe = std::make_shared<Probe>();
    probe->url = server.url(QStringLiteral("/soap/IZOKRInfo"));
    Form form;
    form.startAttempt(Action::CallServer, probe);
    QVERIFY(server.requests().waitForCount(1));
    QCOMPARE(components::stopLiveWorkers(std::chrono::seconds(60)), 0);
    QCOMPARE(liveWorkerCount(), 0);
    QVERIFY(probe->destroyedOnOwnThread);
    QCoreApplication::processEvents();
    QVERIFY(form.data.isEmpty());
    QVERIFY(form.errors.isEmpty());
}

// A stop request that comes before the worker reaches its call: the call is never made.
void TestComponentWorker::stopBeforeTheCallMakesNone()
{
    testsupport::HttpServer server;
    server.start();
    auto probe = std::make_shared<Probe>();
    probe->url = server.url(QStringLiteral("/soap/IZOKRInfo"));
    Form form;
    form.startAttempt(Action::CallServer, probe, true);
    QTRY_VERIFY(probe->entered);
    form.link->stop();
    probe->gate.release();
    QTRY_COMPARE(liveWorkerCount(), 0);
    QCOMPARE(server.requests().count(), 0);
    QVERIFY(form.errors.isEmpty());
}

// A worker that does not stop in time is neither killed nor freed: quitting waits its bounded time
// and goes on; the worker ends later by itself.
void TestComponentWorker::quitLeavesRunningWorkerAlone()
{
    auto probe = std::make_shared<Probe>();
    Form form;
    form.startAttempt(Action::Hang, probe);
    QTRY_VERIFY(probe->entered);
    QCOMPARE(components::stopLiveWorkers(std::chrono::milliseconds(50)), 1);
    QCOMPARE(liveWorkerCount(), 1);
    QVERIFY(!probe->destroyed);
    probe->release = true;
    QTRY_COMPARE(liveWorkerCount(), 0);
    QVERIFY(probe->destroyedOnOwnThread);
    QVERIFY(form.data.isEmpty());
}

// The whole program quits while a worker waits in a call: the process ends by itself, having
// freed the worker's thread (the probe checks), without the bounded wait for stragglers.
void TestComponentWorker::processQuitsAtOnceWithWorkerInCall()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QStringLiteral(HV_TEST_BIN_DIR "/worker_quit_probe"), {});
    QVERIFY(probe.waitForFinished(60000));
    const QByteArray output = probe.readAll();
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0, output.constData());
    QVERIFY2(!output.contains("QThread"), output.constData());
}

HV_TEST_MAIN(TestComponentWorker)
#include "tst_componentworker.moc"
