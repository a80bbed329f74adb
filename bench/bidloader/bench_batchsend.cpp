// The batch send of the bid-entry form: 200 marked lots, each with its payment terms and a
// consignee, sent to 3 sessions (600 WriteLot calls) through the form, against the same 600 bodies
// posted with a bare libcurl handle. The bodies are the form's own, sent once to the fake exchange,
// which checks and keeps every lot; the timed blocks then go to a loopback server that answers every
// post from a prepared reply (the fake's answer to the first lot) without reading it, so that the
// server's work is no part of either side. The goal is on the main thread's processor time per lot:
// the client's own work, without the server's thread and the waits for it; the wall time is printed
// beside it. The sides run interleaved after a warm-up.
#include "BenchCompare.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "support/HttpServer.h"

#include <QApplication>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int lots = 200;
const QList<int> sessions { 1234, 1240, 1246 };

size_t keepAnswer(char* data, size_t size, size_t count, void* answer)
{
    static_cast<QByteArray*>(answer)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
    // Interleaved rounds: 101 (fewer let two runs differ by 10 %), or as many as the first argument says (a
    // profiler's run takes one).
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakeexchange::FakeExchange fake(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("views-test.json"))));
    fake.start();
    const auto originalBook = fake.scenario().bidBook();
    const QUrl url = fake.serviceUrl(QStringLiteral("Idorv_Loader"));

    Tdata_Mod dataMod;
    dataMod.setLoaderAddress(url);
    SessionState session;
    session.id_session = 1234;
    session.vTypeSession = 1;
    session.SessionKey = QStringLiteral("TEST-KEY-77");
    session.iIsVirtualClient = 1;
    NoMainWindow mainWindow;
    const WindowContext context { session, mainWindow, dataMod };
    ConsigneeStore consignees;
    TUniForm form(1, 0, 1, context, &consignees);
    const int nameGood = form.columnIndex(u"NAME_GOOD");
    const int direction = form.columnIndex(u"ID_NAPRAV");
    const int check = form.columnIndex(u"CHECK");
    const int finance = form.columnIndex(u"ID_FINANCE");
    const int idGood = form.columnIndex(u"id_good");
    form.model()->appendLots(lots, [&](int row, int column) {
        if (column == nameGood)
            return UniCell::of(QStringLiteral("Пшеница %1").arg(row));
        if (column == direction)
            return UniCell::of(QStringLiteral("продажа"));
        if (column == check)
            return UniCell::of(true);
        if (column == finance)
            return UniCell::of(QStringLiteral("17"));
        if (column == idGood)
            return UniCell::of(row + 1);
        return UniCell::null();
    });
    for (int lot = 1; lot <= lots; ++lot) {
        CargoRecord consignee;
        consignee.ID_FIRM = 601;
        consignee.CARGO_VALUE = 10 + lot;
        consignee.LOCATION = QStringLiteral("г. Минск");
        consignee.ID_FIN = 17;
        consignees.replaceLot(lot, { consignee });
    }

    std::vector<double> formWall;
    const auto batch = [&] {
        bench::Timing t = bench::timed([&] {
            for (int target : sessions) {
                const QString totals = form.sender().SendBidsPacket(target, [](const QString&) {});
                if (totals != QStringLiteral("Принято заявок: %1.  Отклонено заявок: 0.").arg(lots))
                    qFatal("the batch to %d was not all taken: %s", target, qPrintable(totals));
            }
        });
        formWall.push_back(t.wallMs / (lots * double(sessions.size())));
        return t.cpuMs / (lots * double(sessions.size()));
    };
    // The bodies the form sends, checked by the fake exchange and posted as they are by the bare side.
    fake.requests().clear();
    batch();
    QList<QByteArray> bodies;
    for (const testsupport::HttpRequest& request : fake.requests().entries())
        bodies.append(request.body);
    if (bodies.size() != lots * int(sessions.size()))
        qFatal("the batch sent %d lots", int(bodies.size()));

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    QByteArray answer;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"urn:dorv_LoaderIntf-Idorv_Loader#WriteLot\"");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // The fake's answer to the first lot, which the prepared server gives to every post; libcurl
    // keeps its own copy of an address.
    curl_easy_setopt(handle, CURLOPT_URL, url.toString().toUtf8().constData());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keepAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    fake.scenario().setBidBook(originalBook);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, bodies.first().constData());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(bodies.first().size()));
    if (curl_easy_perform(handle) != CURLE_OK || !answer.contains("Лот зарегистрирован"))
        qFatal("the fake exchange did not take the first lot");
    testsupport::HttpServer prepared;
    prepared.setReply(url.path(), testsupport::HttpReply::ok(answer, "text/xml; charset=utf-8"));
    prepared.start();
    const QUrl preparedUrl = prepared.url(url.path());
    dataMod.setLoaderAddress(preparedUrl);
    curl_easy_setopt(handle, CURLOPT_URL, preparedUrl.toString().toUtf8().constData());
    std::vector<double> bareWall;
    const auto bare = [&] {
        prepared.requests().clear();
        const bench::Timing t = bench::timed([&] {
            for (const QByteArray& body : std::as_const(bodies)) {
                answer.clear();
                curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
                curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
                if (curl_easy_perform(handle) != CURLE_OK || !answer.contains("Лот зарегистрирован"))
                    qFatal("a bare POST was not answered with an accepted lot");
            }
        });
        bareWall.push_back(t.wallMs / double(bodies.size()));
        return t.cpuMs / double(bodies.size());
    };
    const auto formBatch = [&] {
        prepared.requests().clear();
        return batch();
    };

    formWall.clear();
    const bench::Comparison c = bench::interleave(1, rounds, formBatch, bare);
    bench::printRatioGoal("batch send, main thread's processor time per lot", c, 1.5,
        "form, 200 lots x 3 sessions", "bare libcurl, 600 POSTs");
    const bench::Comparison wall { { formWall.begin() + 1, formWall.end() },
        { bareWall.begin() + 1, bareWall.end() } };
    bench::printRatioFigures(
        "batch send, wall time per lot", wall, "form, 200 lots x 3 sessions", "bare libcurl, 600 POSTs");
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    curl_global_cleanup();
    return 0;
}
