// The batch send of the bid-entry form: 200 marked lots, each with its payment terms and a
// consignee, sent to 3 sessions (600 WriteLot calls) through the form against the fake exchange
// that checks and keeps every lot, against the same 600 bodies posted with a bare libcurl handle to
// the same server in the same run. Both sides start each block from the exchange's original book
// (outside the timing), and run interleaved after a warm-up.
#include "BenchCompare.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/WindowContext.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UUniForm.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"

#include <QApplication>

#include <curl/curl.h>

namespace {

constexpr int lots = 200;
constexpr int rounds = 6;
const QList<int> sessions { 1234, 1240, 1246 };

size_t keepAnswer(char* data, size_t size, size_t count, void* answer)
{
    static_cast<QByteArray*>(answer)->append(data, qsizetype(size * count));
    return size * count;
}

} // namespace

int main(int argc, char** argv)
{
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

    const auto batch = [&] {
        fake.scenario().setBidBook(originalBook);
        fake.requests().clear();
        fake.calls().clear();
        return bench::elapsedMs([&] {
            for (int target : sessions) {
                const QString totals = form.SendBidsPacket(target, [](const QString&) {});
                if (totals != QStringLiteral("Принято заявок: %1.  Отклонено заявок: 0.").arg(lots))
                    qFatal("the batch to %d was not all taken: %s", target, qPrintable(totals));
            }
        });
    };
    // The bodies the form sends, posted as they are by the bare side.
    batch();
    QList<QByteArray> bodies;
    for (const testsupport::HttpRequest& request : fake.requests().entries())
        bodies.append(request.body);
    if (bodies.size() != lots * int(sessions.size()))
        qFatal("the batch sent %d lots", int(bodies.size()));

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* handle = curl_easy_init();
    const QByteArray address = url.toString().toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    headers = curl_slist_append(headers, "SOAPAction: \"urn:dorv_LoaderIntf-Idorv_Loader#WriteLot\"");
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, keepAnswer);
    QByteArray answer;
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
    const auto bare = [&] {
        fake.scenario().setBidBook(originalBook);
        fake.requests().clear();
        fake.calls().clear();
        return bench::elapsedMs([&] {
            for (const QByteArray& body : std::as_const(bodies)) {
                answer.clear();
                curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.constData());
                curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, long(body.size()));
                if (curl_easy_perform(handle) != CURLE_OK || !answer.contains("Лот зарегистрирован"))
                    qFatal("a bare POST was not answered with an accepted lot");
            }
        });
    };

    const bench::Comparison c = bench::interleave(1, rounds, batch, bare);
    bench::printRatioGoal("batch send", c, 1.3, "form, 200 lots x 3 sessions", "bare libcurl, 600 POSTs");
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
    curl_global_cleanup();
    return 0;
}
