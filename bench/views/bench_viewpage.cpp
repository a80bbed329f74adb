// The cost of showing one page of the bid view (the count request, the page request, the tree
// built and expanded) when the fake exchange holds 100 bids and when it holds 100,000. Each bid is
// a lot with one sub-lot; a page of 50 lots is 100 rows. One run measures both and prints the
// ratio; the goal is a cost per page that does not grow with the bids held (ratio at most 1.2).
#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/WindowContext.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/views/UUniView.h"
#include "fakes/exchange/BidBook.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTreeView>

#include <cstdio>
#include <memory>

using testsupport::named;

namespace {

constexpr int session = 1234;
constexpr int trader = 77;
constexpr int pageLoads = 40;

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

// Milliseconds per page: page 1 through the first-page command, then page moves back and forth.
double msPerPage(TUniView& view)
{
    QScrollBar* pages = named<QScrollBar>(view, "cxScrollBar1");
    const QAbstractItemModel* lots = named<QTreeView>(view, "cxDBTreeList1")->model();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < pageLoads; ++i) {
        view.GetFirstPage(session, trader);
        pages->setValue(2);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6 / (2 * pageLoads);
    if (lots->rowCount() != 50)
        qFatal("a page shows %d lots, not 50", lots->rowCount());
    return ms;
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

    exchange.scenario().setBidBook(small);
    msPerPage(view); // warm-up: connections, caches
    const double smallMs = msPerPage(view);
    exchange.scenario().setBidBook(large);
    const double largeMs = msPerPage(view);
    exchange.scenario().setBidBook(small);
    const double smallAgainMs = msPerPage(view);
    const double smallBest = std::min(smallMs, smallAgainMs);

    std::printf("bid view, one page of 100 rows (50 lots with one sub-lot each), %d pages per case:\n"
                "  100 bids held:     %.3f ms/page (and %.3f ms/page measured again)\n"
                "  100,000 bids held: %.3f ms/page (the fake exchange took %.0f ms to hold them)\n"
                "  ratio 100,000 / 100: %.2f (goal <= 1.2) %s\n",
        2 * pageLoads, smallMs, smallAgainMs, largeMs, buildMs, largeMs / smallBest,
        largeMs / smallBest <= 1.2 ? "met" : "NOT MET");
    return 0;
}
