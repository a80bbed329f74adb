#include "ScriptedWorker.h"

#include "components/common/WaitCursor.h"
#include "components/common/WorkerThread.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"
#include "support/HttpServer.h"
#include "support/TestMain.h"

#include <QCursor>
#include <QGuiApplication>

#include <atomic>
#include <stdexcept>

using testsupport::HttpReply;

Q_DECLARE_METATYPE(testsupport::HttpReply)

namespace {

const soap::SoapOperation operation { QStringLiteral("urn:test"), QStringLiteral("Ask") };

// The cursor the application shows over its windows, -1 for the normal one.
int cursorShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

} // namespace

// The wait cursor over calls that block the user-interface thread.
class TestWaitCursor : public QObject {
    Q_OBJECT
private:
    components::WaitCursor m_cursor;
    soap::BlockingCallHook* m_previous = nullptr;

private slots:
    void init() { m_previous = soap::setBlockingCallHook(&m_cursor); }
    void cleanup()
    {
        soap::setBlockingCallHook(m_previous);
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }

    void shownWhileTheCallBlocks_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::addColumn<bool>("fails");
        QTest::newRow("answer") << HttpReply::ok(
            soap::writeResponse(operation, {}), "text/xml; charset=utf-8")
                                << false;
        QTest::newRow("HTTP error") << HttpReply::withStatus(503) << true;
        QTest::newRow("fault") << HttpReply::withStatus(500,
            soap::writeFault(QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Отказ")),
            "text/xml; charset=utf-8")
                               << true;
        QTest::newRow("connection reset") << HttpReply::resetWithoutAnswer() << true;
    }
    // The server looks at the cursor while the call waits for it; afterwards the cursor is back
    // however the call ended.
    void shownWhileTheCallBlocks()
    {
        QFETCH(HttpReply, reply);
        QFETCH(bool, fails);
        std::atomic_int shapeDuringCall { -2 };
        testsupport::HttpServer server;
        server.setHandler([&](const testsupport::HttpRequest&) {
            shapeDuringCall = cursorShape(); // the user-interface thread is blocked meanwhile
            return reply;
        });
        server.start();
        const int before = m_cursor.timesShown();
        soap::SoapChannel channel;
        channel.setUrl(server.url(QStringLiteral("/soap/ITest")));
        bool failed = false;
        try {
            channel.call(operation, {});
        } catch (const soap::SoapError&) {
            failed = true;
        }
        QCOMPARE(failed, fails);
        QCOMPARE(shapeDuringCall.load(), int(Qt::WaitCursor));
        QCOMPARE(cursorShape(), -1);
        QCOMPARE(m_cursor.timesShown(), before + 1);
        QVERIFY(!m_cursor.isShowing());
    }

    // Any exception that leaves a blocking call puts the cursor back; nested calls keep the wait
    // cursor until the outermost ends.
    void restoredAfterAnExceptionAndNesting()
    {
        QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
        try {
            soap::BlockingCallScope outer;
            {
                soap::BlockingCallScope inner;
                QCOMPARE(cursorShape(), int(Qt::WaitCursor));
            }
            QCOMPARE(cursorShape(), int(Qt::WaitCursor));
            QVERIFY(m_cursor.isShowing());
            throw std::runtime_error("failed inside the call");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(cursorShape(), int(Qt::PointingHandCursor));
        QVERIFY(!m_cursor.isShowing());
    }

    // A worker's call blocks only the worker's thread: no wait cursor.
    void notShownForWorkerCalls()
    {
        testsupport::HttpServer server;
        server.setHandler([](const testsupport::HttpRequest&) { return HttpReply::withStatus(503); });
        server.start();
        auto probe = std::make_shared<testworker::Probe>();
        probe->url = server.url(QStringLiteral("/soap/ITest"));
        testworker::Form form;
        const int before = m_cursor.timesShown();
        form.startAttempt(testworker::Action::CallServer, probe);
        QTRY_COMPARE(form.errors.size(), 1);
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        QCOMPARE(m_cursor.timesShown(), before);
        QCOMPARE(cursorShape(), -1);
    }
};

HV_TEST_MAIN(TestWaitCursor)
#include "tst_waitcursor.moc"
