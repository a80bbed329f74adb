// The bid-entry form built from the fake exchange's 150-column template, filled with 1,000 lots and
// painted once, against a bare QStandardItemModel and QTreeView of the same visible shape (the
// same columns hidden), filled with the same texts and painted at the same size. The form's own
// work is all that less the three exchange calls its making takes (timed alone in the same round).
// The two sides are interleaved round by round after a warm-up, each timed as the main thread's
// processor time.
#include "BenchCompare.h"

#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/WindowContext.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UUniForm.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"
#include "support/NamedChild.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <vector>

using testsupport::named;

namespace {

constexpr int lots = 1000;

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
    bench::printGoal("bid-entry form, own work (" + shape + ", painted)", "median", own.spreadA().median,
        bench::Goal::atMost(50), "ms",
        bench::spreadText("made, filled and painted less its exchange calls", own.spreadA(), "ms") + " | "
            + bench::spreadText("its exchange calls", bench::spreadOf(callsMs), "ms"));
    bench::printRatioGoal("bid-entry form against a bare tree (" + shape + ", painted)", own, 2,
        "form's own work", "bare model and tree, same columns hidden");
    return 0;
}
