#pragma once

// The bid-entry form against the fake exchange: the data module pointed at it and a host that
// stands in for the main window. Cells are edited through the form's real editors.
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/EntryDictionaries.h"
#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotFrames.h"
#include "bidloader/entryform/LotMarks.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotSender.h"
#include "bidloader/entryform/StoredLotLoader.h"
#include "bidloader/entryform/UUniForm.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "bidloader/session/WindowContext.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"
#include "support/NamedChild.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <memory>

// The program's state and a main window, as the window set would hand them to the form.
class TestHost : public MainWindowRequests {
public:
    TestHost()
    {
        session.id_session = 1234;
        session.id_trader = 77;
        session.id_firm = 2;
        session.goodsGroupCode = 1;
        session.goodsGroupName = QStringLiteral("Зерновые культуры");
    }

    SessionState session;
    int shownCount = -1;
    int consigneesShown = -1; // -1: never asked
    // What the form last said of the marks for the batch send: -1 never, 0 none marked, 1 some.
    int lotsMarked = -1;
    int formMarks = -1;
    int noLotsLeftCount = 0;
    int addressDealDeletions = 0;
    QStringList consigneeCopies; // "<stored lot> <local lot> <unit> <from the archive>" each
    QList<StoredLotClient> lotClients; // what each stored lot of the address-deal stage handed over

    void showBidsCount(int count) override { shownCount = count; }
    void showConsigneesCommand(bool shown) override { consigneesShown = shown ? 1 : 0; }
    void showLotsMarked(bool anyMarked) override { lotsMarked = anyMarked ? 1 : 0; }
    void showEntryFormMarks(bool anyMarked) override { formMarks = anyMarked ? 1 : 0; }
    void noLotsLeft() override { ++noLotsLeftCount; }
    void addressDealRowDeleted() override { ++addressDealDeletions; }
    void copyStoredLotConsignees(
        int storedLotId, int localLot, const QString& unitName, bool fromArchive) override
    {
        consigneeCopies.append(
            QStringLiteral("%1 %2 %3 %4").arg(storedLotId).arg(localLot).arg(unitName).arg(fromArchive));
    }
    void ApplyEditLotClient(const StoredLotClient& lot) override { lotClients.append(lot); }
};

class UniFormExchange {
public:
    explicit UniFormExchange(QString scenarioFile = QStringLiteral("datamodule-test.json"))
        : fake(std::move(scenarioFile))
    {
    }

    fakeexchange::ExchangeFixture fake;
    std::unique_ptr<Tdata_Mod> dataMod;
    std::shared_ptr<TestHost> host;
    std::unique_ptr<TUniForm> form;

    void start() { fake.start(); }

    void setUp()
    {
        platform::Settings::resetToDefaults();
        fake.reset();
        dataMod = std::make_unique<Tdata_Mod>();
        dataMod->setLoaderAddress(fake->serviceUrl(QStringLiteral("Idorv_Loader")));
        host = std::make_shared<TestHost>();
    }

    // A fresh form of the full template on show, in a session that starts at `sessionStart`.
    void setUpForm(const QString& sessionStart)
    {
        setUp();
        host->session.time_begin = sessionStart;
        make();
    }

    void tearDown()
    {
        form.reset();
        dataMod.reset();
    }

    WindowContext context() const { return WindowContext { host->session, *host, *dataMod }; }

    // The form of that bid type, on show, sending its lots' consignees from `consignees`.
    TUniForm& make(int bidType = 1, int market = 0, const ConsigneeStore* consignees = nullptr)
    {
        form = std::make_unique<TUniForm>(bidType, market, 1, context(), consignees);
        form->resize(1200, 600);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the form was not exposed");
        return *form;
    }

    QList<fakeexchange::RecordedCall> callsOf(const QString& operation) const
    {
        QList<fakeexchange::RecordedCall> found;
        for (const fakeexchange::RecordedCall& call : fake->calls().entries()) {
            if (call.operation == operation)
                found.append(call);
        }
        return found;
    }

    // The list requests sent for column `column`.
    QList<fakeexchange::RecordedCall> listRequests(int column) const
    {
        QList<fakeexchange::RecordedCall> found;
        for (const fakeexchange::RecordedCall& call : callsOf(QStringLiteral("GetNsiData2"))) {
            if (call.params.value(QStringLiteral("iFuncType")).toInt() == column)
                found.append(call);
        }
        return found;
    }

    QModelIndex at(const QModelIndex& row, const QString& column) const
    {
        return row.siblingAtColumn(form->columnIndex(column));
    }

    // The form's table of lots and positions.
    QTreeView* rows() const { return testsupport::named<QTreeView>(*form, "cxTreeList1"); }

    // Opens the cell's editor as a double click would.
    QWidget* openEditor(const QModelIndex& index) const
    {
        rows()->setCurrentIndex(index);
        rows()->edit(index);
        return rows()->indexWidget(index);
    }

    // Opens a dictionary cell, waits for its list and clicks the item of that text (an empty text
    // closes the list with Escape), then waits until the editor is gone.
    void choose(const QModelIndex& index, const QString& text) const
    {
        auto* combo = qobject_cast<QComboBox*>(openEditor(index));
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        QAbstractItemView* list = combo->view();
        if (text.isEmpty()) {
            QTest::keyClick(list, Qt::Key_Escape);
        } else {
            const int row = combo->findText(text);
            QVERIFY2(row >= 0, qPrintable(text));
            const QRect rect = list->visualRect(combo->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        }
        QTRY_VERIFY(!rows()->indexWidget(index));
    }

    // The items a dictionary cell offers when it opens; the list is closed again without a choice.
    QStringList offered(const QModelIndex& index) const
    {
        QStringList items;
        auto* combo = qobject_cast<DropDownCombo*>(openEditor(index));
        if (!combo)
            return { QStringLiteral("<no combo>") };
        QSignalSpy filled(combo, &DropDownCombo::initPopup);
        if (!QTest::qWaitFor([&] { return filled.count() > 0; }, 2000))
            qWarning("the list did not open");
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        if (combo->view()->isVisible())
            QTest::keyClick(combo->view(), Qt::Key_Escape);
        (void)QTest::qWaitFor([&] { return !rows()->indexWidget(index); }, 200);
        rows()->setCurrentIndex(index.siblingAtColumn(form->columnIndex(u"CHECK")));
        return items;
    }

    QString text(const QModelIndex& row, const QString& column) const
    {
        return form->cell(row, column).text();
    }
};
