// The batch send of the bid-entry form: 200 marked lots, each with its payment terms and a
// consignee, sent to 3 sessions (600 WriteLot calls) through the form, against the same 600 bodies
// posted with a bare libcurl handle. The bodies and header lines are the form's own, sent once to the
// fake exchange, which checks and keeps every lot; the timed blocks then go to a loopback server that
// answers every post from a prepared reply (the fake's answer to the first lot) without reading it,
// so that the server's work is no part of either side. The form sends every lot on a new connection
// of its own, so the floor opens one per post too; the price of that connection against a kept one
// is printed apart. The goal is on the main thread's processor time per lot: the client's own work,
// without the server's thread and the waits for it; the wall time is printed beside it. The sides run
// interleaved after a warm-up.
#include "BarePost.h"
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
    const testsupport::HttpRequest first = fake.requests().entries().first();

    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The fake's answer to the first lot, which the prepared server gives to every post.
    fake.scenario().setBidBook(originalBook);
    bench::BarePost asked(url, first, false);
    asked.post();
    if (!asked.answer().contains("Лот зарегистрирован"))
        qFatal("the fake exchange did not take the first lot");
    testsupport::HttpServer prepared;
    prepared.setReply(url.path(), testsupport::HttpReply::ok(asked.answer(), "text/xml; charset=utf-8"));
    prepared.start();
    const QUrl preparedUrl = prepared.url(url.path());
    dataMod.setLoaderAddress(preparedUrl);
    bench::BarePost newConnection(preparedUrl, first, true);
    bench::BarePost keptConnection(preparedUrl, first, false);
    std::vector<double> bareWall;
    const auto bare = [&](bench::BarePost& poster, std::vector<double>& wall) {
        prepared.requests().clear();
        const bench::Timing t = bench::timed([&] {
            for (const QByteArray& body : std::as_const(bodies)) {
                poster.post(body);
                if (!poster.answer().contains("Лот зарегистрирован"))
                    qFatal("a bare POST was not answered with an accepted lot");
            }
        });
        wall.push_back(t.wallMs / double(bodies.size()));
        return t.cpuMs / double(bodies.size());
    };
    const auto formBatch = [&] {
        prepared.requests().clear();
        return batch();
    };

    formWall.clear();
    const bench::Comparison c
        = bench::interleave(1, rounds, formBatch, [&] { return bare(newConnection, bareWall); });
    bench::printRatioGoal("batch send, main thread's processor time per lot", c, 1.5,
        "form, 200 lots x 3 sessions", "bare libcurl, 600 POSTs, a new connection each");
    const bench::Comparison wall { { formWall.begin() + 1, formWall.end() },
        { bareWall.begin() + 1, bareWall.end() } };
    bench::printRatioFigures(
        "batch send, wall time per lot", wall, "form, 200 lots x 3 sessions", "bare libcurl, 600 POSTs");

    // What the new connection costs the floor: its processor time per post against the kept one's.
    std::vector<double> unused;
    const bench::Comparison connection = bench::interleave(
        1, std::min(rounds, 21), [&] { return bare(newConnection, unused); },
        [&] { return bare(keptConnection, unused); });
    bench::printRatioFigures("batch send, bare POSTs on a new connection each against the kept one, "
                             "main thread's processor time per lot",
        connection, "bare libcurl, new connection", "bare libcurl, kept connection");
    curl_global_cleanup();
    return 0;
}
