/*
 * Runs TThreadDownload through a WorkerLink against a DownloadServer and compares what arrives
 * with what was published. DownloadOwner records the result, the failures and the progress
 * reports, and the tests poll those records while the event loop runs. The requests share one
 * target file under m_root, which downloaded() reads back. Workers have to be gone before a test's
 * settings are undone, so cleanup() waits for them first.
 */
#include "support/TestMain.h"

#include "UpdaterProbe.h"

#include "components/common/WorkerLink.h"
#include "components/common/WorkerThread.h"
#include "fakes/download/DownloadServer.h"
#include "soap/SoapExchange.h"
#include "support/HttpProxy.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "updater/unThreadDownload.h"

#include <QFile>

#include <optional>

using fakes::DownloadServer;
using testsupport::CertificateSpec;
using testsupport::HttpProxy;
using testsupport::ScopedVariable;
using testsupport::TestCa;
using updaterprobe::ProxyPassword;
using updaterprobe::ProxyUser;

namespace {

const QString Path = QStringLiteral("/Harvella");

// The owner's end of one download: what reaches it, in order.
class DownloadOwner : public QObject {
public:
    // The link takes over the worker and reports through three callbacks. A finished download sets
    // result and a failed one adds to failures, so a stopped download can be told from both: it
    // leaves result empty and failures without an entry.
    void start(const DownloadRequest& request)
    {
        link->start(
            std::make_unique<TThreadDownload>(request), [this](const bool& ok) { result = ok; },
            [this](const components::WorkerFailure& failure) { failures.append(failure.message); },
            [this](const DownloadProgress& value) { progress.append(value); });
    }
    bool reached(qint64 bytes) const
    {
        // The kind has to be checked as well as the value: a Begin report carries the expected
        // size, so a declared 307200 would satisfy reached(1000) before a single byte had arrived.
        // Work values are running totals, so the last one is enough.
        return !progress.isEmpty() && progress.last().kind == DownloadProgress::Kind::Work
            && progress.last().value >= bytes;
    }

    // Parented to this object, which therefore deletes it.
    components::WorkerLink* link = new components::WorkerLink(this);
    std::optional<bool> result;
    QStringList failures;
    QList<DownloadProgress> progress;
};

} // namespace

// The download worker on its own against a download server: what its owner receives, the proxy
// rules of the updater, and a stop request in the middle of the transfer.
class TestThreadDownload : public QObject {
    Q_OBJECT
private:
    testsupport::TempFolder m_root;
    // 300 * 1024 is 307200 bytes, below the sizeBound of 1048576 that request() sets, so the bound
    // does not end these transfers.
    const QByteArray m_body = DownloadServer::largeBody(300 * 1024);

    DownloadRequest request(const QUrl& url) const
    {
        DownloadRequest request;
        request.url = url.toString();
        request.targetFile = m_root.filePath(QStringLiteral("Documents/Harvella.1.download"));
        request.sizeBound = 1024 * 1024;
        return request;
    }
    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // the same to the caller. The refused proxy rows rely on this when they compare with
    // QByteArray().
    QByteArray downloaded() const
    {
        QFile file(m_root.filePath(QStringLiteral("Documents/Harvella.1.download")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void cleanup()
    {
        // The default certificates are process-wide, and a worker still running could need them,
        // so the wait comes first. The reset keeps the CA of one https row from being trusted in
        // the next test.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        soap::HttpExchange::setDefaultCaCertificates({});
    }

    // The owner learns the expected size first (-1 when none is declared), then the bytes received
    // after every block, up to the whole file, which the result confirms.
    void progressFollowsTheTransfer_data()
    {
        QTest::addColumn<int>("delivery");
        QTest::addColumn<bool>("trickled");
        QTest::addColumn<bool>("redirected");
        QTest::addColumn<bool>("lengthKnown");
        using D = DownloadServer::Delivery;
        QTest::newRow("with length") << int(D::WithLength) << false << false << true;
        QTest::newRow("with length, trickled") << int(D::WithLength) << true << false << true;
        QTest::newRow("chunked") << int(D::Chunked) << false << false << false;
        QTest::newRow("until close") << int(D::UntilClose) << false << false << false;
        QTest::newRow("redirected") << int(D::WithLength) << false << true << true;
    }
    void progressFollowsTheTransfer()
    {
        QFETCH(int, delivery);
        QFETCH(bool, trickled);
        QFETCH(bool, redirected);
        QFETCH(bool, lengthKnown);
        DownloadServer server;
        // A trickled row ignores its delivery column, because trickle() takes the place of
        // publish().
        if (trickled)
            server.trickle(Path, m_body, 64 * 1024, 20);
        else
            server.publish(Path, m_body, DownloadServer::Delivery(delivery));
        server.redirect(QStringLiteral("/latest"), Path);
        server.start();

        // Declared after the server and so destroyed before it, which means the link goes away
        // while the server still exists.
        DownloadOwner owner;
        owner.start(request(server.url(redirected ? QStringLiteral("/latest") : Path)));
        QTRY_VERIFY(owner.result.has_value());
        QVERIFY(*owner.result);
        QVERIFY(owner.failures.isEmpty());
        QCOMPARE(downloaded(), m_body);

        // One Begin report and at least two Work reports: the body has to be reported in several
        // steps, not in one at the end.
        QVERIFY(owner.progress.size() >= 3);
        QCOMPARE(int(owner.progress.first().kind), int(DownloadProgress::Kind::Begin));
        // For the redirected row this is the size of the final file, 307200, and not that of the
        // redirect answer.
        QCOMPARE(owner.progress.first().value, lengthKnown ? qint64(m_body.size()) : qint64(-1));
        qint64 before = 0;
        for (const DownloadProgress& step : owner.progress.mid(1)) {
            QCOMPARE(int(step.kind), int(DownloadProgress::Kind::Work));
            // Starting from 0, a report of zero bytes or a repeated total fails here, so each
            // report has to stand for new data.
            QVERIFY(step.value > before);
            before = step.value;
        }
        QCOMPARE(before, qint64(m_body.size()));
    }

    // An empty proxy host is a direct connection, whatever the environment names; a given proxy
    // gets the UTF-8 credentials by Basic authentication, for plain requests and for tunnels.
    void proxyRulesOfTheUpdater_data()
    {
        QTest::addColumn<bool>("throughProxy");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("no proxy host, http") << false << false << QString() << true;
        QTest::newRow("no proxy host, https") << false << true << QString() << true;
        QTest::newRow("proxy, http") << true << false << ProxyPassword << true;
        QTest::newRow("proxy, https") << true << true << ProxyPassword << true;
        QTest::newRow("proxy refuses the password, http") << true << false << "wrong" << false;
        QTest::newRow("proxy refuses the password, https") << true << true << "wrong" << false;
    }
    void proxyRulesOfTheUpdater()
    {
        QFETCH(bool, throughProxy);
        QFETCH(bool, tls);
        QFETCH(QString, password);
        QFETCH(bool, succeeds);
        HttpProxy proxy(ProxyUser, ProxyPassword);
        proxy.start();
        const QByteArray proxyUrl = proxy.url().toEncoded();
        // Set for every row, also for those without a proxy host: a worker that followed the
        // environment would then show up as a visit to this proxy, and the count of 0 below would
        // fail.
        const ScopedVariable httpProxy("http_proxy", proxyUrl);
        const ScopedVariable httpsProxy("https_proxy", proxyUrl);
        const ScopedVariable noProxy("no_proxy", "");
        const TestCa ca(QStringLiteral("Download TLS CA"));
        DownloadServer server;
        if (tls) {
            server.setTls(ca.issue(CertificateSpec::tlsServer()).tlsIdentity());
            // The server's certificate comes from a CA made for this test, so the worker can
            // accept it only once that CA is among the defaults.
            soap::HttpExchange::setDefaultCaCertificates(ca.certificate().pem());
        }
        server.publish(Path, m_body);
        server.start();

        DownloadRequest download = request(server.url(Path));
        if (throughProxy) {
            download.proxyHost = QStringLiteral("127.0.0.1");
            download.proxyPort = proxy.port();
            download.proxyUser = ProxyUser;
            download.proxyPass = password;
        }
        DownloadOwner owner;
        owner.start(download);
        // Either outcome ends the wait, since a refused row reports a failure and never sets
        // result.
        QTRY_VERIFY(owner.result.has_value() || !owner.failures.isEmpty());
        QCOMPARE(owner.failures.isEmpty(), succeeds);
        // Nothing clears the folder between rows, so a refused row also fails if the file of an
        // earlier row can still be read.
        QCOMPARE(downloaded(), succeeds ? m_body : QByteArray());
        if (!throughProxy) {
            QCOMPARE(proxy.visits().count(), 0);
            // The checks below read the last visit, which does not exist on a direct connection.
            return;
        }
        // One visit even when the password is refused, so the worker must not try again. Over TLS
        // the proxy sees only the CONNECT for the tunnel, otherwise the GET itself, and after a
        // refusal the server gets no request.
        QCOMPARE(proxy.visits().count(), 1);
        QCOMPARE(proxy.visits().last().method, tls ? QByteArray("CONNECT") : QByteArray("GET"));
        QCOMPARE(proxy.visits().last().user, ProxyUser);
        QCOMPARE(proxy.visits().last().authorised, succeeds);
        QCOMPARE(server.requests().count(), succeeds ? 1 : 0);
    }

    // A stop request in the middle of the transfer ends it at once, long before any time-out,
    // delivers nothing and leaves no file.
    void stopEndsTheTransferAtOnce()
    {
        DownloadServer server;
        server.stallAfter(Path, m_body, 1000);
        server.start();
        DownloadRequest download = request(server.url(Path));
        // This is 3600000 ms, one hour, far beyond the few seconds QTRY_COMPARE waits below, so a
        // worker that ended only by its read time-out would fail the test.
        download.readTimeoutMs = 3600 * 1000;
        DownloadOwner owner;
        owner.start(download);
        QTRY_VERIFY(owner.reached(1000));
        // Taken before the stop, so that any later report shows up as a difference in the count.
        const qsizetype reports = owner.progress.size();

        owner.link->stop();
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        // Calls the worker queued before it ended may still be waiting for this thread. They are
        // let through here, otherwise the checks below could pass merely because nothing had been
        // delivered yet.
        QCoreApplication::processEvents();
        QVERIFY(!owner.result.has_value());
        QVERIFY(owner.failures.isEmpty());
        QCOMPARE(owner.progress.size(), reports);
        QVERIFY(!QFile::exists(m_root.filePath(QStringLiteral("Documents/Harvella.1.download"))));
    }
};

// As the test class with Q_OBJECT is declared in this .cpp file, its moc output has to be included
// here.
HV_TEST_MAIN(TestThreadDownload)
#include "tst_unthreaddownload.moc"
