// The bid-entry form built from the fake exchange's 150-column template.
//
// Lots added as the program adds them: each through the form's own command, which also gives the
// lot its record in every frame (its payment terms in the data module among them). Ten forms of
// 1,000 lots are made one after another and kept open, as the goods groups of a session are, and
// each is painted; then all close. The form's own work is that less the three exchange calls its
// making takes (timed alone in the same round). The tenth form must cost what the first does: the
// earlier forms' records may not slow the next. Each round starts from no form.
//
// Filled with the texts of 1,000 lots and painted once, the form is also set against a bare
// QStandardItemModel and QTreeView of the same visible shape (the same columns hidden), filled with
// the same texts and painted at the same size; the two sides are interleaved round by round.
//
// Every figure is the main thread's processor time.
#include "BenchCompare.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <vector>

using testsupport::named;

namespace {

constexpr int lots = 1000;
constexpr int formsOpen = 10;
constexpr int rounds = 21;

UniCell cellText(int row, int column)
{
    return UniCell::of(QStringLiteral("%1-%2").arg(row).arg(column));
}

void paint(QWidget& widget)
{
    widget.resize(1600, 900);
    (void)widget.grab();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fakeexchange::FakeExchange fake(
        fakeexchange::Scenario::fromFile(fakeexchange::scenarioPath(QStringLiteral("datamodule-test.json"))));
    fake.start();
    Tdata_Mod dataMod;
    dataMod.setLoaderAddress(fake.serviceUrl(QStringLiteral("Idorv_Loader")));
    SessionState session;
    session.id_session = 1234;
    session.vTypeSession = 1;
    session.vPriceStepPercent = 0.5;
    NoMainWindow mainWindow;
    const WindowContext context { session, mainWindow, dataMod };

    // The columns the form hides, which the bare tree hides too.
    QList<bool> hidden;
    {
        TUniForm form(1, 0, 1, context);
        const QTreeView* tree = named<QTreeView>(form, "cxTreeList1");
        for (int c = 0; c < form.columnCount(); ++c)
            hidden.append(tree->isColumnHidden(c));
    }
    const int columns = int(hidden.size());
    // The texts both sides show, made once: making them is neither side's work.
    std::vector<UniCell> cells;
    cells.reserve(size_t(lots) * size_t(columns));
    for (int r = 0; r < lots; ++r) {
        for (int c = 0; c < columns; ++c)
            cells.push_back(cellText(r, c));
    }
    auto cell = [&](int row, int column) { return cells[size_t(row) * size_t(columns) + size_t(column)]; };

    // Forms of lots added by the command, ten open at once, all closed at the end of a round.
    std::vector<double> firstOwn;
    std::vector<double> tenthOwn;
    std::vector<double> closing;
    const auto addedByCommand = [&] {
        const double calls = bench::threadCpuMs([&] {
            dataMod.GetNsiSimple(QStringLiteral("93"), QStringLiteral("1"), QString(), QStringLiteral("0"));
            dataMod.GetBidTemplateParams(1, 0);
            QString delivery;
            dataMod.GetDelivStr(delivery);
        });
        std::vector<std::unique_ptr<TUniForm>> open;
        std::vector<double> own;
        for (int f = 0; f < formsOpen; ++f) {
            own.push_back(bench::threadCpuMs([&] {
                open.push_back(std::make_unique<TUniForm>(1, 0, 1, context));
                TUniForm& form = *open.back();
                for (int lot = 0; lot < lots; ++lot)
                    form.addLot();
                paint(form);
            }) - calls);
        }
        if (dataMod.usl_opl_db_CDS->recordCount() != formsOpen * lots)
            qFatal("the forms hold %d payment-terms records", dataMod.usl_opl_db_CDS->recordCount());
        closing.push_back(bench::threadCpuMs([&] { open.clear(); }));
        if (dataMod.usl_opl_db_CDS->recordCount() != 0)
            qFatal("closed forms left %d payment-terms records", dataMod.usl_opl_db_CDS->recordCount());
        firstOwn.push_back(own.front());
        tenthOwn.push_back(own.back());
    };
    for (int r = 0; r < 2 + rounds; ++r)
        addedByCommand();
    const bench::Comparison growth { { tenthOwn.begin() + 2, tenthOwn.end() },
        { firstOwn.begin() + 2, firstOwn.end() } };
    const std::string added = std::to_string(lots) + " lots added by the form's command";
    bench::printGoal("bid-entry form, own work (" + added + ", painted)", "median", growth.spreadB().median,
        bench::Goal::atMost(50), "ms",
        bench::spreadText(
            "first form made, its lots added and painted, less its exchange calls", growth.spreadB(), "ms")
            + " | " + std::to_string(rounds) + " rounds");
    bench::printRatioGoal("tenth form against the first (" + added + ", nine forms open before it)", growth,
        1.1, "tenth form's own work", "first form's own work");
    bench::printFigures("closing ten forms of " + std::to_string(lots) + " lots",
        bench::spreadText("all ten closed, their records with them",
            bench::spreadOf({ closing.begin() + 2, closing.end() }), "ms"));

    // Each round: the form's three exchange calls alone, then the form made, filled and painted;
    // its own work is the second less the first. Both sides are timed as the main thread's
    // processor time: the fake exchange's thread and the waits for it are left out, and so is the
    // time other work of the machine takes the processor away.
    std::vector<double> callsMs;
    std::vector<double> formMs;
    const bench::Comparison own = bench::interleave(
        2, 21,
        [&] {
            callsMs.push_back(bench::threadCpuMs([&] {
                dataMod.GetNsiSimple(
                    QStringLiteral("93"), QStringLiteral("1"), QString(), QStringLiteral("0"));
                dataMod.GetBidTemplateParams(1, 0);
                QString delivery;
                dataMod.GetDelivStr(delivery);
            }));
            formMs.push_back(bench::threadCpuMs([&] {
                TUniForm form(1, 0, 1, context);
                form.model()->appendLots(lots, cell);
                paint(form);
            }));
            return formMs.back() - callsMs.back();
        },
        [&] {
            return bench::threadCpuMs([&] {
                QTreeView view;
                auto* model = new QStandardItemModel(0, columns, &view);
                for (int r = 0; r < lots; ++r) {
                    QList<QStandardItem*> row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row.append(new QStandardItem(cell(r, c).text()));
                    model->appendRow(row);
                }
                view.setModel(model);
                for (int c = 0; c < columns; ++c)
                    view.setColumnHidden(c, hidden[c]);
                paint(view);
            });
        });
    const std::string shape = std::to_string(columns) + " columns ("
        + std::to_string(std::count(hidden.begin(), hidden.end(), false)) + " shown), " + std::to_string(lots)
        + " lots";
    bench::printFigures("bid-entry form filled with texts (" + shape + ", painted)",
        bench::spreadText("made, filled and painted less its exchange calls", own.spreadA(), "ms") + " | "
            + bench::spreadText("its exchange calls", bench::spreadOf(callsMs), "ms"));
    bench::printRatioGoal("bid-entry form against a bare tree (" + shape + ", painted)", own, 2,
        "form's own work", "bare model and tree, same columns hidden");
    return 0;
}
