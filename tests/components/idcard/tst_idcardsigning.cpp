/*
 * Runs idcard::SignStringWithIDCard against a fake card reader on the local machine and checks
 * what is sent, how replies are judged and how a waiting call ends. Most tests set the reader's
 * answer first and then call sign, which makes the call on a separate thread through SigningThread
 * and folds the result into an Outcome. The tests for stopping use SigningThread directly, because
 * they must act while the call is in progress or before it starts. Settings, the reader and the
 * proxy variable are put back around each test, so tests may change them freely.
 */
#include "components/common/Cancellation.h"
#include "components/idcard/IdCardOperation.h"
#include "components/idcard/IdCardPostRequestManager.h"
#include "fakes/idcard/FakeCardReader.h"
#include "platform/Settings.h"
#include "support/HttpProxy.h"
#include "support/TestMain.h"

#include <QThread>

#include <memory>

using fakes::FakeCardReader;
using platform::Setting;
using platform::Settings;
using testsupport::HttpReply;

// Needed to use HttpReply as a test data column. It has to stand at global scope, before the type
// is used in addColumn or QFETCH.
Q_DECLARE_METATYPE(testsupport::HttpReply)

namespace {

const QString noSignature = QStringLiteral("Не удалось получить выработанную подпись");

// One signing call on a thread of its own, as the sign-in worker makes it, with the worker's
// cancellation.
class SigningThread {
public:
    SigningThread(const QString& data, const QString& url, bool cancelFirst = false)
    {
        // Cancelling before the thread is created leaves no race: the call finds itself cancelled
        // from its first step.
        if (cancelFirst)
            m_cancellation.cancel();
        // The lambda works on this object's members, so the object must stay where it is until the
        // thread ends. The data and the address are copied and do not depend on the caller.
        m_thread.reset(QThread::create([this, data, url] {
            m_signature = QStringLiteral("stale");
            // An exception that left the thread's function would end the whole program, so it is
            // caught here and kept as text for the test to inspect.
            try {
                idcard::SignStringWithIDCard(data, m_signature, url, &m_cancellation);
            } catch (const std::exception& e) {
                m_failed = true;
                m_error = QString::fromUtf8(e.what());
            }
        }));
        m_thread->start();
    }
    // Waiting here keeps the members alive while the thread still uses them. A test that returns
    // early therefore blocks until the call ends by itself.
    ~SigningThread() { m_thread->wait(); }

    // What the worker's cancel() does, from the calling thread.
    void cancel() { m_cancellation.cancel(); }
    // The results may be read only after this, as the thread writes them without a lock. The
    // destructor waits again, which returns at once for a finished thread.
    void finish() { m_thread->wait(); }
    bool failed() const { return m_failed; }
    const QString& error() const { return m_error; }
    const QString& signature() const { return m_signature; }

private:
    // Declared before the thread so that it is destroyed after it, as the running call holds a
    // pointer to it.
    components::Cancellation m_cancellation;
    std::unique_ptr<QThread> m_thread;
    QString m_signature;
    QString m_error;
    bool m_failed = false;
};

// The signature goes in without JSON escaping, so it must hold no quotes or backslashes. The text
// around it is 24 characters long, which the size test relies on.
QByteArray successReply(const QByteArray& signature)
{
    return "{\"error\":36864,\"sig\":\"" + signature + "\"}";
}

struct Outcome {
    bool failed = false;
    QString text; // the signature, or the failure's text
};

Outcome sign(const QString& url, const QString& data = QStringLiteral("dGVtcG9yYXJ5IGtleQ=="))
{
    SigningThread call(data, url);
    call.finish();
    if (call.failed()) {
        // A failed call hands back no signature.
        if (!call.signature().isEmpty())
            return { true, QStringLiteral("signature left: ") + call.signature() };
        return { true, call.error() };
    }
    return { false, call.signature() };
}

} // namespace

class TestIdCardSigning : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init and cleanup around each data row as well, so every row starts with
        // default settings and a new reader.
        Settings::resetToDefaults();
        m_reader = std::make_unique<FakeCardReader>();
        m_reader->start();
    }

    void cleanup()
    {
        m_reader.reset();
        // Done here rather than in the proxy test, so that the variable is removed even when that
        // test stops at a failed check.
        qunsetenv("http_proxy");
        Settings::resetToDefaults();
    }

    // What the reader is sent: one JSON object with the data to sign, POSTed as UTF-8 JSON to the
    // reader's path on the loopback host name.
    void requestCarriesTheDataToSign()
    {
        m_reader->answerSignature("c2lnbmF0dXJl");
        // The text contains both "/" and "+", and the body is compared byte for byte, so escaping
        // either of them in the JSON would show.
        const QString data = QStringLiteral("AAEC/+/+Pz8/");
        const Outcome outcome = sign(m_reader->readerUrl(), data);
        QCOMPARE(outcome.text, QStringLiteral("c2lnbmF0dXJl"));
        QVERIFY(!outcome.failed);

        QCOMPARE(m_reader->requests().count(), 1);
        const testsupport::HttpRequest request = m_reader->requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.version, QByteArray("HTTP/1.1"));
        QCOMPARE(request.path(), FakeCardReader::path);
        QCOMPARE(request.headers.value("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(request.headers.value("Host"), "localhost:" + QByteArray::number(m_reader->port()));
        QCOMPARE(request.body, R"({"data":"AAEC/+/+Pz8/"})");
    }

    // The request object: the text before the first ":" names the member, the rest is its value;
    // a request without ":" sends an empty object.
    void requestMemberIsSplitAtTheFirstColon()
    {
        m_reader->answerSignature("x");
        // The manager is used directly here because SignStringWithIDCard gives no access to
        // sentJson. The results go to m_sent and are compared on the test's thread after the wait.
        std::unique_ptr<QThread> worker(QThread::create([this] {
            idcard::TIdCardPostRequestManager manager(m_reader->readerUrl());
            QByteArray response;
            manager.SendRequestAndReceiveResponse(QStringLiteral("data:a:b"), response);
            m_sent.append(manager.sentJson());
            idcard::TIdCardPostRequestManager bare(m_reader->readerUrl());
            bare.SendRequestAndReceiveResponse(QStringLiteral("no colon"), response);
            m_sent.append(bare.sentJson());
        }));
        worker->start();
        worker->wait();
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments.
        QCOMPARE(m_sent, (QList<QByteArray> { R"({"data":"a:b"})", "{}" }));
        QCOMPARE(m_reader->requests().last().body, QByteArray("{}"));
    }

    void replies_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("text");

        // The two helpers fill the "failed" column, so a row states only its input and the
        // expected text: an error for fails, a signature for signs.
        const auto fails = [](const char* name, int http, const QByteArray& body, const QString& text) {
            QTest::newRow(name) << http << body << true << text;
        };
        const auto signs
            = [](const char* name, const QByteArray& body, const char* signature, int http = 200) {
                  QTest::newRow(name) << http << body << false << QString::fromLatin1(signature);
              };
        signs("success", R"({"error":36864,"sig":"MIIB+/=="})", "MIIB+/==");
        signs("success, status as text", R"({"sig":"abc","error":"36864"})", "abc");
        // 0x9000 is 36864, the success status, so text in hexadecimal has to be understood as well
        // as decimal text.
        signs("success, status in hexadecimal text", R"({"error":"0x9000","sig":"abc"})", "abc");
        // An empty signature is a success, unlike a missing one, null or a number, which the next
        // three rows refuse.
        signs("success, empty signature", R"({"error":36864,"sig":""})", "");
        fails("success without signature", 200, R"({"error":36864})", noSignature);
        fails("success with null signature", 200, R"({"error":36864,"sig":null})", noSignature);
        fails("success with a number as signature", 200, R"({"error":36864,"sig":12})", noSignature);
        // A missing or null status is reported as code -99, and the signature beside it is not
        // handed back.
        fails("signature without status", 200, R"({"sig":"abc"})",
            QStringLiteral("Неизвестная ошибка, код -99"));
        fails("null status", 200, R"({"error":null,"sig":"abc"})",
            QStringLiteral("Неизвестная ошибка, код -99"));
        fails("no card", 200, R"({"error":1})", QStringLiteral("Нет карты"));
        fails("wrong PIN 1", 200, R"({"error":25538})", QStringLiteral("Неверный PIN 1"));
        fails("wrong PIN 2", 200, R"({"error":-1})", QStringLiteral("Неверный PIN 2"));
        fails("wrong PIN 2 as text", 200, R"({"error":"-1"})", QStringLiteral("Неверный PIN 2"));
        fails(
            "unknown status", 200, R"({"error":5,"sig":"abc"})", QStringLiteral("Неизвестная ошибка, код 5"));
        fails("status that is not a number", 200, R"({"error":"abc"})",
            QStringLiteral("«abc» не является допустимым целым числом"));
        // The status must not be cut to a whole number: 36864.5 would become 36864 and pass as
        // success.
        fails("status with a fraction", 200, R"({"error":36864.5,"sig":"abc"})",
            QStringLiteral("«36864.5» не является допустимым целым числом"));
        // 0x9000 + 2^32 must not wrap round to success.
        fails("status beyond 32 bits", 200, R"({"error":4295004160,"sig":"abc"})",
            QStringLiteral("«4295004160» не является допустимым целым числом"));
        fails("Boolean status", 200, R"({"error":true,"sig":"abc"})",
            QStringLiteral("«true» не является допустимым целым числом"));
        // Status 400 is the one HTTP error here whose body is read like that of status 200; the
        // next row even takes a signature from it.
        fails("status 400 carries the reader's status", 400, R"({"error":804})",
            QStringLiteral("Отменен ввод пароля"));
        signs("status 400 with a success body", R"({"error":36864,"sig":"abc"})", "abc", 400);
        // With the other HTTP statuses the body does not count: neither the valid signature here
        // nor the card status in the 404 row reaches the caller.
        fails("status 500 with a signature", 500, R"({"error":36864,"sig":"abc"})", noSignature);
        fails("status 404", 404, R"({"error":1})", noSignature);
        fails("redirect", 302, R"({"error":36864,"sig":"abc"})", noSignature);
        fails("empty reply", 200, QByteArray(), noSignature);
        fails("not JSON", 200, "<html>reader</html>", noSignature);
        fails("JSON cut short", 200, "{\"error\":36864,\"sig\":\"ab", noSignature);
        // The object inside the array would be a valid success on its own, but the reply has to be
        // an object at its top level.
        fails("JSON array", 200, R"([{"error":36864,"sig":"abc"}])", noSignature);
        fails("JSON string", 200, R"("36864")", noSignature);
    }

    void replies()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, body);
        QFETCH(bool, failed);
        QFETCH(QString, text);
        m_reader->answerBody(body, httpStatus);
        const Outcome outcome = sign(m_reader->readerUrl());
        QCOMPARE(outcome.text, text);
        QCOMPARE(outcome.failed, failed);
    }

    // A reply larger than the bound is not read, however it is framed; the exchange ends as soon
    // as the bound is passed.
    void oversizedReply_data()
    {
        QTest::addColumn<int>("framing"); // 0 with a length, 1 chunked, 2 until the connection closes
        QTest::newRow("announced length") << 0;
        QTest::newRow("chunked") << 1;
        QTest::newRow("until close") << 2;
    }

    void oversizedReply()
    {
        QFETCH(int, framing);
        Settings::set(Setting::IdCardReplyBound, 4096);
        // With the text around it the body has 8216 bytes, about twice the bound set above.
        const QByteArray body = successReply(QByteArray(8192, 'A'));
        HttpReply reply = HttpReply::ok(body, "application/json");
        if (framing == 1)
            reply.chunked(1000);
        if (framing == 2)
            reply.untilClose();
        m_reader->answerWith(reply);
        QCOMPARE(sign(m_reader->readerUrl()).text, noSignature);

        // Just within the bound it is read.
        const QByteArray fits = successReply(QByteArray(4096 - 25, 'A'));
        QCOMPARE(fits.size(), 4096 - 1);
        m_reader->answerBody(fits);
        QCOMPARE(sign(m_reader->readerUrl()).text, QString(4096 - 25, u'A'));
    }

    // Failures below HTTP leave as the network client's error, never as a reply to read.
    void transportFailures_data()
    {
        QTest::addColumn<HttpReply>("reply");
        QTest::newRow("closed without answer") << HttpReply::closeWithoutAnswer();
        QTest::newRow("reset without answer") << HttpReply::resetWithoutAnswer();
        QTest::newRow("reply cut short")
            << HttpReply::ok(R"({"error":36864,"sig":"abcdef"})").truncatedAfter(10);
        QTest::newRow("reset mid-reply") << HttpReply::ok(R"({"error":36864,"sig":"abcdef"})").resetAfter(10);
    }

    void transportFailures()
    {
        QFETCH(HttpReply, reply);
        m_reader->answerWith(reply);
        const Outcome outcome = sign(m_reader->readerUrl());
        QVERIFY(outcome.failed);
        QVERIFY(!outcome.text.isEmpty());
        // The wording belongs to the network client, so the test only requires a text that is not
        // the one for an unusable reply.
        QVERIFY2(outcome.text != noSignature, qPrintable(outcome.text));
    }

    void readerNotRunning()
    {
        // The address has to be taken while the reader exists; destroying the reader then leaves a
        // port on which nothing listens.
        const QString url = m_reader->readerUrl();
        m_reader.reset();
        const Outcome outcome = sign(url);
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.text, QStringLiteral("Connection refused"));
    }

    // The reader answers when the user is done at it: a late answer is still taken.
    void lateAnswerIsTaken()
    {
        m_reader->answerWith(
            HttpReply::ok(R"({"error":36864,"sig":"late"})", "application/json").delayed(300));
        QCOMPARE(sign(m_reader->readerUrl()).text, QStringLiteral("late"));
    }

    // The reader is reached directly even when the environment names a proxy.
    void readerIsReachedWithoutProxy()
    {
        // The proxy really runs and counts its requests, so a call that went through it would be
        // noticed below.
        testsupport::HttpProxy proxy { QString(), QString() };
        proxy.start();
        qputenv("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
        m_reader->answerSignature("direct");
        QCOMPARE(sign(m_reader->readerUrl()).text, QStringLiteral("direct"));
        QCOMPARE(proxy.requests().count(), 0);
    }

    // A reader that never answers holds the call until the worker is stopped, from another thread.
    void stoppingTheWorkerEndsTheWait()
    {
        m_reader->answerWith(HttpReply::neverAnswer());
        SigningThread call(QStringLiteral("ZGF0YQ=="), m_reader->readerUrl());
        // Waiting for the request to arrive makes sure the cancel meets a call already waiting for
        // its answer, not one that has yet to start.
        QVERIFY(m_reader->requests().waitForCount(1));
        call.cancel();
        call.finish();
        QVERIFY(call.failed());
        QVERIFY(call.signature().isEmpty());
        QCOMPARE(call.error(), idcard::cancelledText());
    }

    // A reader that never answers cannot hold the sign-in past the card's total deadline, the
    // user's time at the reader included; a late answer within it is still taken.
    void readerThatNeverAnswersEndsAtTheDeadline()
    {
        // One second keeps the test short. Nothing cancels this call, so the deadline alone can
        // end it, and its text differs from the one for a cancelled call.
        Settings::set(Setting::IdCardDeadlineMs, 1000);
        m_reader->answerWith(HttpReply::neverAnswer());
        const Outcome outcome = sign(m_reader->readerUrl());
        QVERIFY(outcome.failed);
        QCOMPARE(outcome.text, QStringLiteral("Время ожидания истекло"));
    }

    // A worker stopped before it reaches the reader sends nothing.
    void stoppedWorkerSendsNothing()
    {
        m_reader->answerSignature("x");
        SigningThread call(QStringLiteral("ZGF0YQ=="), m_reader->readerUrl(), true);
        call.finish();
        QCOMPARE(call.error(), idcard::cancelledText());
        // The error text alone would not show when the call stopped; the empty request list proves
        // that it ended before contacting the reader.
        QCOMPARE(m_reader->requests().count(), 0);
    }

    void refusedOnTheUserInterfaceThread()
    {
        m_reader->answerSignature("x");
        QString signature = QStringLiteral("stale");
        // Called directly on the test's own thread, which is the application's main thread, and
        // without a cancellation. The refusal is a std::logic_error, and the old signature must be
        // cleared even so.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
            idcard::SignStringWithIDCard(QStringLiteral("ZA=="), signature, m_reader->readerUrl()));
        QVERIFY(signature.isEmpty());
        QCOMPARE(m_reader->requests().count(), 0);
    }

private:
    std::unique_ptr<FakeCardReader> m_reader;
    // Filled on a worker thread and read after that thread has ended. init does not empty it, so a
    // second test that used it would find the earlier entries.
    QList<QByteArray> m_sent;
};

HV_TEST_MAIN(TestIdCardSigning)
#include "tst_idcardsigning.moc"
