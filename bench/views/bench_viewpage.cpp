// The client's cost of showing one page of the bid view (the count request, the page request, the
// tree built, expanded and painted) when the fake exchange holds 100 bids and when it holds
// 100,000. Each bid is a lot with one sub-lot; a page of 50 lots is 100 rows. The two cases are
// interleaved round by round after a warm-up; each is timed as the main thread's processor time,
// which leaves out the fake exchange's own thread. The goal is a cost per page that does not grow
// with the bids held (ratio at most 1.2).
#include "BenchCompare.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "bidloader/views/UUniView.h"
#include "fakes/exchange/BidBook.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeView>

#include <memory>

using testsupport::named;

namespace {

constexpr int session = 1234;
constexpr int trader = 77;
constexpr int pageLoads = 10;

QVariantMap bidRow(int lot, int parent)
{
    return { { "num_lot", lot }, { "NAME_GOOD", QStringLiteral("Пшеница продовольственная") },
        { "LOT_VALUE", 120.5 }, { "START_PRICE", 450.25 }, { "SUM_NDS", 10851.03 },
        { "PRICE_WITH_NDS", 540.3 }, { "PRECISION", 2 }, { "NAME_CLIENT", QStringLiteral("ООО «Нива-Агро»") },
        { "REASON_REJECTION", QString() }, { "IS_TRADE_ANALOGUES", 0 },
        { "id_good", parent < 0 ? lot * 2 : lot * 2 + 1 }, { "add_good", parent }, { "id_trader", trader },
        { "id_stat_group", 25 }, { "ANALOG", 0 } };
}

std::shared_ptr<const fakeexchange::BidBook> bidsHeld(fakeexchange::Scenario& scenario, int count)
{
    const auto templateReply
        = scenario.reply(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpUniViewTemplate"), {});
    auto book = std::make_shared<fakeexchange::BidBook>(
        fakeexchange::BidBook::columnsOfTemplate(templateReply->result.toList()));
    for (int lot = 1; lot <= count; ++lot) {
        fakeexchange::HeldLot held;
        held.row = bidRow(lot, -1);
        held.subLots = { bidRow(lot, lot * 2) };
        held.direction = QStringLiteral("продажа");
        held.trader = trader;
        book->addLot(false, session, std::move(held));
    }
    return book;
}

// One case's block of page loads: page 1 through the first-page command, then page 2 through the
// scroll bar, each painted. Returns the main thread's processor time per page (the client's own
// work: the requests, reading the page, filling the model, painting; not the fake exchange's
// thread, nor the time spent waiting for it); the wall time per page goes to `wallMs`.
double msPerPage(TUniView& view, std::vector<double>& wallMs)
{
    QScrollBar* pages = named<QScrollBar>(view, "cxScrollBar1");
    const QAbstractItemModel* lots = named<QTreeView>(view, "cxDBTreeList1")->model();
    auto painted = [&] {
        QCoreApplication::processEvents();
        view.repaint();
    };
    double wall = 0;
    const double cpu = bench::threadCpuMs([&] {
        wall = bench::elapsedMs([&] {
            for (int i = 0; i < pageLoads; ++i) {
                view.GetFirstPage(session, trader);
                painted();
                pages->setValue(2);
                painted();
            }
        });
    });
    if (lots->rowCount() != 50)
        qFatal("a page shows %d lots, not 50", lots->rowCount());
    wallMs.push_back(wall / (2 * pageLoads));
    return cpu / (2 * pageLoads);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakeexchange::FakeExchange exchange(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("views-test.json"))));
    exchange.start();
    Tdata_Mod dataModule;
    dataModule.setLoaderAddress(exchange.serviceUrl(QStringLiteral("Idorv_Loader")));
    SessionState session;
    NoMainWindow mainWindow;

    TUniView view(11, 1, 0, WindowContext { session, mainWindow, dataModule });
    view.resize(1200, 800);
    view.show();
    for (const auto& [name, item] : { std::pair { "cbxNaprav", QStringLiteral("продажа") },
             std::pair { "cbxView", QStringLiteral("Все заявки") },
             std::pair { "cbxPageSize", QStringLiteral("50") } }) {
        DropDownCombo* combo = named<DropDownCombo>(view, name);
        combo->setCurrentIndex(combo->findText(item));
    }

    const auto small = bidsHeld(exchange.scenario(), 100);
    QElapsedTimer building;
    building.start();
    const auto large = bidsHeld(exchange.scenario(), 100000);
    const double buildMs = double(building.nsecsElapsed()) / 1e6;

    std::vector<double> smallWall;
    std::vector<double> largeWall;
    const bench::Comparison c = bench::interleave(
        1, 21,
        [&] {
            exchange.scenario().setBidBook(large);
            return msPerPage(view, largeWall);
        },
        [&] {
            exchange.scenario().setBidBook(small);
            return msPerPage(view, smallWall);
        });
    bench::printRatioGoal("bid view page, 100,000 bids held against 100", c, 1.2,
        "100,000 bids, client's processor time per page", "100 bids", "ms");
    const bench::Comparison wall { { largeWall.begin() + 1, largeWall.end() },
        { smallWall.begin() + 1, smallWall.end() } };
    bench::printRatioFigures("bid view page, wall time with the exchange's work", wall,
        "100,000 bids, per page", "100 bids", "ms",
        " | the fake exchange took " + bench::number(buildMs, 0) + " ms to hold 100,000 bids");
    return 0;
}
