// Envelopes written by hand in the forms another SOAP 1.1 peer may use (other prefixes, default
// namespaces, xsi:type absent or present, white space, multi-reference values): requests that our
// reader reads as the ones our writer produces and the fake exchange answers alike, and responses
// that each service's client reads.
#include "support/TestMain.h"

#include "DataSetService.h"
#include "FakeExchange.h"
#include "Fixtures.h"
#include "SoapPost.h"

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "components/login/LoginIntf.h"
#include "components/noticeboard/zkrMessageBoardIntf.h"
#include "components/pathloader/zkrPathLoaderIntf.h"
#include "components/update/UpdateSrvIntf.h"
#include "dataset/SoapConnection.h"
#include "soap/SoapChannel.h"
#include "soap/SoapEnvelopeReader.h"

#include <functional>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;

namespace {

// A value as plain data: scalars as their collapsed text, arrays as lists, structs as member maps
// in order; Null reads as empty text, as the services read it.
QVariant plain(const soap::SoapValue& value)
{
    // The result is built for QCOMPARE, so two values of different spelling but equal content must
    // give the same QVariant here.
    switch (value.kind()) {
    case soap::SoapValue::Kind::Null: return QString();
    // Trimming makes a padded number such as " 2 " equal to "2", but the text is not converted, so
    // "02" and "2" still differ.
    case soap::SoapValue::Kind::Scalar: return value.text().trimmed();
    case soap::SoapValue::Kind::Array: {
        QVariantList items;
        for (const soap::SoapValue& item : value.items())
            items.append(plain(item));
        return items;
    }
    case soap::SoapValue::Kind::Struct: {
        // Members become [name, value] pairs in a list instead of a map, so their order counts:
        // a=1, b=2 gives [["a","1"],["b","2"]], which differs from the same members swapped.
        QVariantList members;
        for (const soap::SoapMember& member : value.members())
            members.append(QVariantList { member.name, plain(member.value) });
        return members;
    }
    }
    // A kind without a case above ends here as an invalid QVariant.
    return {};
}

// Keeps the name and position of each part next to its value, so a renamed, missing or reordered
// part fails the comparison just as a wrong value does.
QVariantList plainParts(const soap::SoapMessage& message)
{
    QVariantList parts;
    for (const soap::SoapPart& part : message.parts())
        parts.append(QVariantList { part.name, plain(part.value) });
    return parts;
}

using Answer = fakeexchange::PostAnswer;
using fakeexchange::postSoap;

// A response fixture read by the client of its service: what the client made of it, as one line.
struct ClientRead {
    // The service picks the fixture together with the operation, and it also serves as the test
    // row's name and the last segment of the request path.
    const char* service;
    const char* operation;
    // The channel already points at `url`; the address is passed as well for a client that brings
    // a channel of its own.
    std::function<QString(soap::SoapChannel& channel, const QUrl& url)> read;
    // Compared as a whole string, so each bar, tab and line break in it counts.
    QString expected;
};

// The data function hands out indexes into this list and the test looks them up again, so the list
// is built once and stays constant.
const QList<ClientRead>& clientReads()
{
    // Arguments passed to the clients below do not shape the answers: the server replies with the
    // queued fixture whatever the request says. They only need to make a complete call.
    static const QList<ClientRead> reads = {
        { "Idorv_Loader", "WriteLot",
            [](soap::SoapChannel& channel, const QUrl&) {
                Idorv_Loader loader(channel);
                // Starts with a marker text, so the empty second field of the expected line proves
                // that the client overwrote it with the answer's empty message.
                QString errorMes = QStringLiteral("unchanged");
                QString strGz;
                const bool accepted = loader.WriteLot(
                    6, 0, 4, 1, { "1", "x", "59", "1" }, {}, {}, QStringLiteral("KEY"), errorMes, strGz);
                // The two texts go into one arg() call, which replaces both places in a single
                // pass; a "%3" inside the first text would not be expanded.
                return QStringLiteral("%1|%2|%3").arg(int(accepted)).arg(errorMes, strGz);
            },
            QStringLiteral("1||Лот зарегистрирован в торговой системе под номером 100501.") },
        { "IAppServerSOAP", "AS_Execute",
            [](soap::SoapChannel&, const QUrl& url) {
                // SoapConnection owns its channel, so the one handed in stays unused and the
                // server's address has to be set here.
                dataset::SoapConnection connection;
                connection.channel().setUrl(url);
                dataset::Params params;
                using dataset::DataType;
                using dataset::ParamDirection;
                for (const char* name : { "viIdSession", "viIdTrader", "viIdFirm" })
                    params.create(QString::fromLatin1(name), DataType::Integer, ParamDirection::Input);
                params.setValue(u"viIdSession", 1235);
                params.setValue(u"viIdTrader", 77);
                params.setValue(u"viIdFirm", 2);
                // The output parameter gets no value here, so the expected "1" has to come out of
                // execute().
                params.create(QStringLiteral("viShow"), DataType::Integer, ParamDirection::Output);
                connection.execute(QStringLiteral("show_deposit_info_btn_OP"), params);
                return params.value(u"viShow").toString();
            },
            QStringLiteral("1") },
        { "IPathLoaderSrv", "GetDllPathAndMenu",
            [](soap::SoapChannel& channel, const QUrl&) {
                const pathloader::PathLoaderAnswer answer
                    = pathloader::GetDllPathAndMenu(channel, QStringLiteral("id"), QStringLiteral("menu"));
                // The expected line holds one menu name per row and one row of four tab-separated
                // addresses for each name; its closing bar is followed by an empty msg.
                return QStringLiteral("%1|%2|%3|%4")
                    .arg(int(answer.result))
                    .arg(answer.menu, answer.paths, answer.msg);
            },
            QStringLiteral(
                "1|Основная площадка\nРезервная площадка|"
                "https://main.example/a\thttps://main.example/a/update\thttps://main.example/a/login\t"
                "https://main.example/a/notices\n"
                "https://reserve.example/b\thttps://reserve.example/b/update\t"
                "https://reserve.example/b/login\thttps://reserve.example/b/notices|") },
        { "IUpdateSrv", "CheckVersionNew",
            [](soap::SoapChannel& channel, const QUrl&) {
                const update::VersionReplyParts reply = update::CheckVersionNew(
                    channel, QStringLiteral("outdated"), QStringLiteral("1.0.28.0"));
                return QStringLiteral("%1|%2").arg(reply.strErrMsg).arg(reply.iErrCode);
            },
            QStringLiteral("1.0.29.0|2") },
        { "IZOKRInfo", "GetNotices",
            [](soap::SoapChannel& channel, const QUrl&) {
                const noticeboard::NoticesAnswer answer
                    = noticeboard::GetNotices(channel, QStringLiteral("id"));
                // The expected text contains a plain ampersand and angle brackets, so the client
                // must return the notice with its XML escaping already undone.
                return QStringLiteral("%1|%2").arg(int(answer.result)).arg(answer.response);
            },
            QStringLiteral(
                "1|Торги 15.01 начнутся в 10:00\nПриём заявок на сессию 16.01 закрыт & <перенесён>") },
        { "ILoginSRV", "LoginByPassword",
            [](soap::SoapChannel& channel, const QUrl&) {
                const login::TAuthorizedUserData granted = login::LoginByPassword(channel,
                    { QStringLiteral("broker"), QStringLiteral("17FF9BD471AF4AEDA938F6A9257C2DCA"),
                        QStringLiteral("app"), QStringLiteral("1.0") });
                // The doubled bar in the expected line is the empty WarningMessage between
                // ErrorCode 0 and the language "ru".
                return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(granted.SessionKey)
                    .arg(granted.IDTrader)
                    .arg(granted.IDFirm)
                    .arg(granted.IDRole)
                    .arg(granted.ErrorCode)
                    .arg(granted.WarningMessage, granted.IDLanguage);
            },
            QStringLiteral("DEMO-SESSION-KEY|77|2|1|0||ru") },
    };
    return reads;
}

} // namespace

// Two data-driven tests share the fixture folder: requests are compared with our own at the reader
// and again at the fake exchange, while responses come from a plain HTTP server and are judged by
// what the client returns.
class TestPeerEnvelopes : public QObject {
    Q_OBJECT

private slots:
    // The row name tells which spelling the peer fixture exercises; the two columns only locate
    // the "request" and "peer-request" files.
    void requestInAnotherForm_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("operation");
        QTest::newRow("loader: default namespaces, untyped, array by reference") << "Idorv_Loader"
                                                                                 << "WriteLot";
        QTest::newRow("datasets: packet in CDATA") << "IAppServerSOAP"
                                                   << "AS_GetRecords";
        QTest::newRow("service locator: untyped, no declaration") << "IPathLoaderSrv"
                                                                  << "GetDllPathAndMenu";
        QTest::newRow("versions: other prefixes, padded number") << "IUpdateSrv"
                                                                 << "CheckVersionNew";
        QTest::newRow("notices: generic tool layout") << "IZOKRInfo"
                                                      << "GetNotices";
        QTest::newRow("sign-in: inline struct and multiRef") << "ILoginSRV"
                                                             << "LoginByPassword";
    }

    // Our reader reads the hand-written request as the one our writer produces, and the fake
    // exchange gives it the same answer.
    void requestInAnotherForm()
    {
        QFETCH(QString, service);
        QFETCH(QString, operation);
        const QByteArray ours = fakeexchange::envelopeFixture(service, operation, QStringLiteral("request"));
        const QByteArray peer
            = fakeexchange::envelopeFixture(service, operation, QStringLiteral("peer-request"));

        // Both envelopes are parsed directly first, so a reading difference shows up here as a
        // precise mismatch and not later as a differing answer.
        const soap::SoapMessage oursRead = soap::readEnvelope(ours);
        const soap::SoapMessage peerRead = soap::readEnvelope(peer);
        // Prefixes may differ between the two texts, so the resolved namespace and element name
        // are compared.
        QCOMPARE(peerRead.ns, oursRead.ns);
        QCOMPARE(peerRead.element, oursRead.element);
        QCOMPARE(plainParts(peerRead), plainParts(oursRead));

        // Each row gets a fresh exchange, so nothing an earlier operation did can affect this one.
        FakeExchange exchange(
            Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("wire-test.json"))));
        exchange.start();
        // The dataset service answers at the bid-loading service's address.
        const bool datasets = service == fakeexchange::dataSetService().name;
        const QUrl url = exchange.serviceUrl(datasets ? QStringLiteral("Idorv_Loader") : service);
        // The action has the form namespace#operation and is taken from our envelope for both
        // posts, which leaves the body as the only difference between them.
        const QByteArray action = (oursRead.ns + u'#' + operation).toUtf8();
        const Answer oursAnswer = postSoap(url, ours, action);
        const Answer peerAnswer = postSoap(url, peer, action);
        // Both statuses are checked before the bodies, since two identical error answers would
        // otherwise pass as agreement.
        QCOMPARE(oursAnswer.status, 200);
        QCOMPARE(peerAnswer.status, 200);
        QCOMPARE(peerAnswer.body, oursAnswer.body);
    }

    void responseInAnotherForm_data()
    {
        // Only the index travels through the test table; the entry itself holds a std::function
        // and is fetched again by the test.
        QTest::addColumn<int>("row");
        for (qsizetype i = 0; i < clientReads().size(); ++i)
            QTest::addRow("%s", clientReads()[i].service) << int(i);
    }

    // Each service's client reads the hand-written answer of its operation.
    void responseInAnotherForm()
    {
        QFETCH(int, row);
        const ClientRead& read = clientReads()[row];
        // A single reply is queued before the server starts, so the client's first request already
        // finds it.
        testsupport::HttpServer server;
        server.enqueueReply(testsupport::HttpReply::ok(
            fakeexchange::envelopeFixture(QString::fromLatin1(read.service),
                QString::fromLatin1(read.operation), QStringLiteral("peer-response")),
            "text/xml; charset=utf-8"));
        server.start();
        const QUrl url = server.url(QStringLiteral("/soap/") + QString::fromLatin1(read.service));
        soap::SoapChannel channel;
        channel.setUrl(url);
        // The call to the service happens inside read(), so the request count below is meaningful
        // only after this line.
        QCOMPARE(read.read(channel, url), read.expected);
        // Exactly one request means the client took the answer at once, without a retry or a
        // preparatory call.
        QCOMPARE(server.requests().count(), 1);
    }
};

HV_TEST_MAIN(TestPeerEnvelopes)
#include "tst_peerenvelopes.moc"
