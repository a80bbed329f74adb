// The bid-entry form built from the fake exchange's 150-column template and filled with 1,000 lots,
// against a bare QStandardItemModel and QTreeView of the same shape, both painted once. The form's
// own building is its creation less the three exchange calls it makes (timed alone in the same
// run). Best of five runs each; prints the figures and the ratio, and fails on nothing.
#include "BenchTimer.h"

#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/WindowContext.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/UUniForm.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <cstdio>
#include <memory>

namespace {

constexpr int lots = 1000;
constexpr int runs = 5;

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

    const double callsMs = bestMs(runs, [&] {
        dataMod.GetNsiSimple(QStringLiteral("93"), QStringLiteral("1"), QString(), QStringLiteral("0"));
        dataMod.GetBidTemplateParams(1, 0);
        QString delivery;
        dataMod.GetDelivStr(delivery);
    });
    const double createMs = bestMs(runs, [&] { TUniForm form(1, 0, 1, context); });
    int columns = 0;
    const double formMs = bestMs(runs, [&] {
        TUniForm form(1, 0, 1, context);
        columns = form.columnCount();
        form.model()->appendLots(lots, cellText);
        paint(form);
    });
    const double bareMs = bestMs(runs, [&] {
        QTreeView view;
        auto* model = new QStandardItemModel(0, columns, &view);
        for (int r = 0; r < lots; ++r) {
            QList<QStandardItem*> row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(new QStandardItem(cellText(r, c).text()));
            model->appendRow(row);
        }
        view.setModel(model);
        for (int c = 0; c < columns; ++c)
            view.setColumnHidden(c, c % 3 == 1);
        paint(view);
    });
    const double ownBuildMs = createMs - callsMs;
    std::printf("bid-entry form, %d columns, %d lots\n", columns, lots);
    std::printf("  exchange calls of the creation: %8.2f ms\n", callsMs);
    std::printf("  form creation, own work:        %8.2f ms (goal <= 50)\n", ownBuildMs);
    std::printf("  form built, filled, painted:    %8.2f ms\n", formMs - callsMs);
    std::printf("  bare model and tree, same shape: %7.2f ms\n", bareMs);
    std::printf("  ratio form / bare:              %8.2f (goal <= 2)\n", (formMs - callsMs) / bareMs);
    return 0;
}
