// The bid views against the fake exchange's bids: what they ask for, page by page, and what they
// show.
#include "MainFormExchange.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/views/UUniArchView.h"
#include "bidloader/views/UUniView.h"
#include "bidloader/views/ViewBidsModel.h"
#include "dataset/DataPacket.h"
#include "fakes/exchange/BidBook.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/SentDataSetParams.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "support/MessageBoxScript.h"

#include "support/NamedChild.h"
#include "support/ShownText.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

using testsupport::named;

namespace {

// Goes into the session state and into the GetFirstPage calls. viewParamsOfTheOwnBids spells the
// same 77 inside its expected parameter text, so the two change together.
constexpr int trader = 77;
// The count is an operation of its own, while the page goes through a dataset provider. callsOf
// therefore has to look for a name in two places.
const QString countOperation = QStringLiteral("GetViewBidCountN");
const QString pageProvider = QStringLiteral("odpViewN");

// Selects by visible text, so the combo's change signals run as they would for a user. A text that
// isn't in the list fails the test and leaves the selection alone, but the failed check returns
// from this helper only and the calling test runs on.
void choose(QComboBox* combo, const QString& text)
{
    const int item = combo->findText(text);
    QVERIFY2(item >= 0, qPrintable(text));
    combo->setCurrentIndex(item);
}

QStringList items(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list.append(combo->itemText(i));
    return list;
}

} // namespace

// One fake exchange serves all the tests, while the data module, the main form and both views are
// built anew for each. A test drives widgets found by object name, then checks two sides: the
// calls the exchange recorded, and the texts, rows and visibility the view ended up with.
class TestUniView : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("views-test.json") };
    // Declared before m_form, which is built with a reference to it, so that destruction in
    // reverse order takes the form first. cleanup() keeps the same order by hand.
    std::unique_ptr<Tdata_Mod> m_dataMod;
    // viewKinds changes this after the form and views exist and expects them to follow, so setting
    // its fields late is a legitimate way to steer a view.
    SessionState m_session;
    std::unique_ptr<Tmain_Form> m_form;
    // The views under test, on the main window's current-bids and archive pages.
    TUniView* m_view = nullptr;
    // Neither view pointer owns anything: adding the widget to a page's layout makes the page its
    // parent, and the views are deleted with the form.
    TUniArchView* m_archive = nullptr;

    Tmain_Form& form() { return *m_form; }
    TUniView& view() { return *m_view; }
    QTreeView* bidTree() const { return named<QTreeView>(*m_view, "cxDBTreeList1"); }
    TUniArchView& archive() { return *m_archive; }

    // A call matches by its operation name or by its ProviderName parameter, so the same helper
    // serves direct operations and dataset requests. The log's order is kept, which the "last"
    // helpers rely on when they take the final entry.
    QList<fakeexchange::RecordedCall> callsOf(const QString& name) const
    {
        QList<fakeexchange::RecordedCall> found;
        for (const fakeexchange::RecordedCall& call : m_fake->calls().entries()) {
            if (call.operation == name
                || call.params.value(QStringLiteral("ProviderName")).toString() == name)
                found.append(call);
        }
        return found;
    }

    // The inputs of the latest request of that dataset provider, by name.
    QVariantMap lastInputs(const QString& provider) const
    {
        const QList<fakeexchange::RecordedCall> calls = callsOf(provider);
        // With no such call the map is empty, and its values then read as 0 or as empty text.
        // Where that could pass for a real input, check callsOf as well.
        if (calls.isEmpty())
            return {};
        return fakeexchange::sentDataSetParams(calls.constLast());
    }

    // The count carries its parameters as one text in sParams, not as dataset inputs, so
    // lastInputs can't read them. Gives an empty text when no count was asked for.
    QString lastCountParams() const
    {
        const QList<fakeexchange::RecordedCall> calls = callsOf(countOperation);
        return calls.isEmpty() ? QString()
                               : calls.constLast().params.value(QStringLiteral("sParams")).toString();
    }

    // What the exchange made of the latest page request.
    fakeexchange::ViewQuery lastPageQuery()
    {
        // The parameters are read back by the exchange's own parser, so a test compares what the
        // server side understood and not just the raw text. This needs a bid book in place, which
        // rules it out for tests that call setBidBook(nullptr).
        const auto query
            = m_fake->scenario().bidBook()->parse(lastInputs(pageProvider).value("VSPARAMS").toString());
        // QVERIFY contains a plain return and can't be used in a function that returns a value.
        // qFatal aborts the whole test program instead of failing one test.
        if (!query)
            qFatal("the exchange could not read the view parameters");
        return *query;
    }

    // Page 1 of the current session's bids in that direction and view kind.
    void firstPage(const QString& direction, const QString& kind)
    {
        // Both choices come before the load, because GetFirstPage asks the exchange for nothing
        // until direction and kind are both set.
        choose(named<DropDownCombo>(view(), "cbxNaprav"), direction);
        choose(named<DropDownCombo>(view(), "cbxView"), kind);
        view().GetFirstPage(1234, trader);
    }

    // Counts top-level rows. Sub-lots are children of their lot and don't add to the number.
    int lots() const { return bidTree()->model()->rowCount(); }

    QModelIndex lot(int row) const { return bidTree()->model()->index(row, 0); }

    QString shown(const QModelIndex& row, const QString& column) const
    {
        // Gives the display text, which can differ from the stored field that model->value
        // returns: a collapsed lot shows sums and swapped names. The column is looked up by name
        // and the row's parent is passed on, so this works for sub-lots too.
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        return model->index(row.row(), viewColumnIndex(model->columns(), column), row.parent())
            .data()
            .toString();
    }

    // The first lot on the page with sub-lots.
    QModelIndex lotWithSubLots() const
    {
        for (int r = 0; r < lots(); ++r) {
            if (bidTree()->model()->rowCount(lot(r)) > 0)
                return lot(r);
        }
        // An invalid index means that no lot on the page has sub-lots. Callers need a page that
        // holds one, and subLotsCollapseAndExpand checks for it explicitly.
        return {};
    }

    void typeFilter(const QString& column, const QString& text)
    {
        // Each filter cell is a widget named after its column with the prefix "filter_". Depending
        // on the column it is a line edit or a combo box, and for a combo the keys have to go to
        // the line edit inside it.
        auto* cell = named<QTreeView>(view(), "cxTreeList1")
                         ->findChild<QWidget*>(QStringLiteral("filter_") + column);
        QVERIFY2(cell, qPrintable(column));
        if (auto* combo = qobject_cast<QComboBox*>(cell))
            cell = combo->lineEdit();
        // One key press carrying the whole text, as an input method delivers it: QTest's key
        // clicks know Latin-1 only.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        // The event is delivered straight to the cell, so the cell needs no keyboard focus.
        QApplication::sendEvent(cell, &press);
        auto* edit = qobject_cast<QLineEdit*>(cell);
        QVERIFY(edit);
        // The field must hold exactly what was typed, separators included.
        // hostileFilterTextStaysInItsField relies on this: any replacing of characters has to show
        // up in the request, not in the cell.
        QCOMPARE(edit->text(), text);
    }

private slots:
    // The server starts once for the whole run. init() resets its state between tests instead of
    // restarting it.
    void initTestCase() { m_fake.start(); }

    void init()
    {
        // Settings and exchange state outlive a single test, so both are reset before any window
        // is built. Otherwise a value saved by one test could shape the next one's views.
        platform::Settings::resetToDefaults();
        m_fake.reset();
        m_dataMod = std::make_unique<Tdata_Mod>();
        m_dataMod->setLoaderAddress(m_fake->serviceUrl(QStringLiteral("Idorv_Loader")));
        m_session = SessionState();
        m_session.id_trader = trader;
        m_session.id_session = 1234;
        m_session.vTypeSession = 1;
        m_form = std::make_unique<Tmain_Form>(m_session, *m_dataMod, QString());
        // The views sit on this control's pages, and a disabled or hidden parent would disable or
        // hide them as well. infoPanel sends real mouse clicks, which need an enabled button.
        named<QTabWidget>(form(), "cxPageControl1")->setEnabled(true);
        named<QTabWidget>(form(), "cxPageControl1")->show();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        // Stands for a chosen session. seekWithoutASessionSaysSo empties this label to get the
        // opposite case.
        named<QLabel>(form(), "number_ses_Label")->setText(QStringLiteral("1234"));
        m_view = new TUniView(11, 1, 0, form().windowContext());
        named<QWidget>(form(), "First")->layout()->addWidget(m_view);
        m_archive = new TUniArchView(11, 1, 0, form().windowContext());
        named<QWidget>(form(), "Second")->layout()->addWidget(m_archive);
        // Must stay last: it drops the calls made while the form and views were being built.
        // Several tests demand an empty log or an exact number of calls and would otherwise count
        // the setup's requests.
        m_fake->calls().clear();
    }

    void cleanup()
    {
        // The form deletes the views, so the pointers are cleared before it goes. The data module
        // outlives the form that refers to it.
        m_view = nullptr;
        m_archive = nullptr;
        m_form.reset();
        m_dataMod.reset();
    }

    void templateGivesTheColumns()
    {
        QTreeView* tree = bidTree();
        auto* model = static_cast<ViewBidsModel*>(tree->model());
        QCOMPARE(model->columnCount(), 15);
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QStringLiteral("Наименование товара"));
        // An empty caption shows the column's name.
        QCOMPARE(
            model->headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("PRECISION"));
        QVERIFY(tree->isColumnHidden(6));
        // The filter row is a separate tree above the bids. A column hidden in one has to be
        // hidden in the other, or the filter cells would no longer line up with their columns.
        QVERIFY(named<QTreeView>(view(), "cxTreeList1")->isColumnHidden(6));
        // The reason column waits for the rejected bids' view kind.
        QVERIFY(tree->isColumnHidden(8));
        QVERIFY(!tree->isColumnHidden(1));
        QCOMPARE(tree->columnWidth(1), 250);
        // The kind of filter cell differs by column: free text for the goods name, a drop-down for
        // the tax amount. typeFilter handles both.
        QVERIFY(qobject_cast<QLineEdit*>(view().findChild<QWidget*>("filter_NAME_GOOD")));
        QVERIFY(qobject_cast<QComboBox*>(view().findChild<QWidget*>("filter_SUM_NDS")));
        QCOMPARE(lastInputs(QStringLiteral("odpUniViewTemplate")).value("one").toInt(), 0);
    }

    void nothingLoadsWithoutDirectionOrKind()
    {
        // The first call has neither choice made, the second has only the direction. Neither may
        // reach the exchange, not even for a count.
        view().GetFirstPage(1234, trader);
        choose(named<DropDownCombo>(view(), "cbxNaprav"), QStringLiteral("продажа"));
        view().GetFirstPage(1234, trader);
        QVERIFY(m_fake->calls().entries().isEmpty());
        QCOMPARE(lots(), 0);
    }

    void paging_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("scrollTo");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("lotsShown");
        QTest::addColumn<int>("maximum");
        // The exchange holds 95 matching bids. The first page asks from 0 although the label reads
        // 1-40, while later pages start one past the previous end, such as 41.
        QTest::newRow("first page") << 40 << 1 << 0 << 40 << "1-40" << 40 << 3;
        QTest::newRow("middle page") << 40 << 2 << 41 << 80 << "41-80" << 40 << 3;
        // Page 3 asks for 81 to 120, and 95 - 80 leaves 15 lots. The request and the range label
        // keep the full page width and aren't cut to the total.
        QTest::newRow("last page") << 40 << 3 << 81 << 120 << "81-120" << 15 << 3;
        // Page 2 at 60 per page starts at 61 and gets 95 - 60 = 35 lots. The scroll bar's maximum
        // stays at 3, the value from the count made at 40 per page, because a new page size
        // doesn't count again.
        QTest::newRow("page size changed to 60") << 60 << 2 << 61 << 120 << "61-120" << 35 << 3;
    }

    void paging()
    {
        QFETCH(int, pageSize);
        QFETCH(int, scrollTo);
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        QCOMPARE(named<QLabel>(view(), "pnlAllLot")->text(), QStringLiteral("95"));
        choose(named<DropDownCombo>(view(), "cbxPageSize"), QString::number(pageSize));
        // Choosing a page size loads nothing by itself.
        QCOMPARE(callsOf(pageProvider).size(), 1);
        // Setting a scroll bar to the value it already has emits no signal. For page 1 the request
        // checked below is therefore the one firstPage made.
        if (scrollTo != 1)
            named<QScrollBar>(view(), "cxScrollBar1")->setValue(scrollTo);

        const QVariantMap sent = lastInputs(pageProvider);
        QTEST(sent.value("VNFIRST").toInt(), "first");
        QTEST(sent.value("VNLAST").toInt(), "last");
        // An empty vsFromOff marks a request for current bids; the archive view sends YES in the
        // same input.
        QCOMPARE(sent.value("vsFromOff").toString(), QString());
        QTEST(named<QLabel>(view(), "pnlViewAct")->text(), "range");
        QTEST(lots(), "lotsShown");
        QTEST(named<QScrollBar>(view(), "cxScrollBar1")->maximum(), "maximum");
        QCOMPARE(named<QLabel>(view(), "lblCurList")->text(), QString::number(scrollTo));
    }

    void aCountThatShrankShowsTheRowsReceived()
    {
        // The exchange counted 95 bids, then holds only two when the last page is asked for.
        m_fake->scenario().setBidBook(nullptr);
        // With the count scripted, the total the view believes and the rows it then receives can
        // disagree. Page numbers and limits follow the scripted 95.
        m_fake->scenario().setReplies(QStringLiteral("Idorv_Loader"), countOperation,
            QJsonArray { QJsonObject { { "out", QJsonObject { { "iCount", 95 }, { "vsRetStr", "" } } } } });
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        named<QScrollBar>(view(), "cxScrollBar1")->setValue(3);
        QCOMPARE(lastInputs(pageProvider).value("VNFIRST").toInt(), 81);
        // The lot number follows the rows received, while the range label follows the rows asked
        // for, so 2 lots stand beside 81-120.
        QCOMPARE(lots(), 2);
        QCOMPARE(named<QLabel>(view(), "pnlViewAct")->text(), QStringLiteral("81-120"));
    }

    void aSinglePageSnapsBackToPageOne()
    {
        m_fake->scenario().setBidBook(nullptr);
        // Exactly one full page: 40 bids at the default 40 per page. This is the boundary where
        // the bar still offers a second position although no second page exists.
        m_fake->scenario().setReplies(QStringLiteral("Idorv_Loader"), countOperation,
            QJsonArray { QJsonObject { { "out", QJsonObject { { "iCount", 40 }, { "vsRetStr", "" } } } } });
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        QCOMPARE(named<QScrollBar>(view(), "cxScrollBar1")->maximum(), 2);
        // Moving to position 2 has to end at 1 again, with the latest page request still starting
        // at 0 and the label still at 1-40. A request from 41 would show an empty page.
        named<QScrollBar>(view(), "cxScrollBar1")->setValue(2);
        QCOMPARE(named<QScrollBar>(view(), "cxScrollBar1")->value(), 1);
        QCOMPARE(lastInputs(pageProvider).value("VNFIRST").toInt(), 0);
        QCOMPARE(named<QLabel>(view(), "pnlViewAct")->text(), QStringLiteral("1-40"));
    }

    void scrollingWithoutBidsLoadsNothing()
    {
        // No count has been made, so the total is still 0. The bar has to return to 1 without
        // sending a page request.
        QCOMPARE(named<QLabel>(view(), "pnlAllLot")->text(), QStringLiteral("0"));
        named<QScrollBar>(view(), "cxScrollBar1")->setValue(2);
        QCOMPARE(named<QScrollBar>(view(), "cxScrollBar1")->value(), 1);
        QVERIFY(callsOf(pageProvider).isEmpty());
    }

    void nothingFoundSaysSoAndZeroesTheTotal()
    {
        // Loads a page with bids first, so that the total is nonzero and the later zero shows that
        // the failed search reset it.
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        typeFilter(QStringLiteral("NAME_GOOD"), QStringLiteral("Нет такого товара"));
        testsupport::MessageBoxScript boxes;
        // The answer has to be queued before the call that opens the box.
        boxes.answer(platform::MsgResult::Ok);
        view().GetFirstPage(1234, trader);
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Заявки не найдены") });
        QCOMPARE(named<QLabel>(view(), "pnlAllLot")->text(), QStringLiteral("0"));
        QCOMPARE(lots(), 0);
    }

    void hostileFilterTextStaysInItsField_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<bool>("nothingFound");
        // The view joins its parameters with semicolons, so a typed one could start a new field.
        // Each is replaced by a space: the three parts arrive as a single goods name, and 88
        // doesn't become the trader.
        QTest::newRow("separator and another trader") << "NAME_GOOD"
                                                      << "Рожь;88;Мои заявки"
                                                      << "Рожь 88 Мои заявки" << true;
        // Quotes don't separate fields, so this text passes unchanged. It has to be compared as an
        // ordinary name and match nothing.
        QTest::newRow("quote") << "NAME_GOOD"
                               << "Рожь' or '1'='1"
                               << "Рожь' or '1'='1" << true;
        // The view puts "_analog: " into the parameters itself, as viewParamsOfTheOwnBids shows.
        // The same words typed by a user must stay the text of the client filter.
        QTest::newRow("analog marker") << "NAME_CLIENT"
                                       << "_analog: 1;"
                                       << "_analog: 1 " << true;
        // Four semicolons arrive as four spaces. This is the one row where bids are still found,
        // so no message box is expected.
        QTest::newRow("drop-down cell") << "SUM_NDS"
                                        << ";;;;"
                                        << "    " << false;
        QTest::newRow("session number") << "num_lot"
                                        << "1;1180;"
                                        << "1 1180 " << true;
    }

    void hostileFilterTextStaysInItsField()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, arrives);
        QFETCH(bool, nothingFound);
        choose(named<DropDownCombo>(view(), "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(view(), "cbxView"), QStringLiteral("Мои заявки"));
        typeFilter(column, typed);
        testsupport::MessageBoxScript boxes;
        // An answer is queued just for the rows that end in the "not found" message.
        if (nothingFound)
            boxes.answer(platform::MsgResult::Ok);
        view().GetFirstPage(1234, trader);

        // The count is asked for before the view can know that nothing matches, so its parameters
        // exist for every row of the data.
        const auto query = m_fake->scenario().bidBook()->parse(lastCountParams());
        QVERIFY2(query, qPrintable(lastCountParams()));
        // The fields on both sides of the filters are checked: session, trader and kind come
        // before them, the current session after. A separator that slipped through would shift at
        // least one of these.
        QCOMPARE(query->session, 1234);
        QCOMPARE(query->trader, std::optional<int>(trader));
        QCOMPARE(query->kind, QStringLiteral("Мои заявки"));
        QCOMPARE(query->currentSession, QStringLiteral("1234"));
        // The typed text has to be in its own column and all the other filters empty, which
        // catches text spilling into a neighbour.
        for (const auto& [name, text] : query->filters)
            QCOMPARE(text, name == column ? arrives : QString());
    }

    void viewParamsOfTheOwnBids()
    {
        choose(named<DropDownCombo>(view(), "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(view(), "cbxView"), QStringLiteral("Мои заявки"));
        typeFilter(QStringLiteral("NAME_GOOD"), QStringLiteral("пшено"));
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        view().GetFirstPage(1234, trader);
        // The analog column of the template is shown until the first page has decided.
        QCOMPARE(lastCountParams(), QStringLiteral("1234;продажа;77;Мои заявки;;пшено;;;;;;_analog: ;1234;"));
        // With the rejected bids the reason column takes part.
        choose(named<DropDownCombo>(view(), "cbxView"), QStringLiteral("Мои заявки, отклоненные отделом"));
        boxes.answer(platform::MsgResult::Ok);
        view().GetFirstPage(1234, trader);
        // The goods filter is followed by six empty fields and then the session. For the own bids
        // it was five empty ones and the analog marker, so the number of fields is the same: the
        // marker is gone and the reason column has taken part.
        QCOMPARE(lastCountParams(),
            QStringLiteral("1234;продажа;77;Мои заявки, отклоненные отделом;;пшено;;;;;;;1234;"));
        QVERIFY(!bidTree()->isColumnHidden(8));
    }

    void ownBidsAreTheTradersOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("own") << "Мои заявки";
        QTest::newRow("own rejected") << "Мои заявки, отклоненные отделом";
    }

    void ownBidsAreTheTradersOnly()
    {
        QFETCH(QString, kind);
        firstPage(QStringLiteral("продажа"), kind);
        const auto query = lastPageQuery();
        // The expected total comes from the exchange's own bids, counted with the query it parsed
        // from the request, so the test holds no fixed number that new sample bids would break.
        const int held = m_fake->scenario().bidBook()->count(query, false);
        // Without this the loop below could pass on an empty page.
        QVERIFY(held > 0);
        QCOMPARE(named<QLabel>(view(), "pnlAllLot")->text(), QString::number(held));
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        for (int r = 0; r < lots(); ++r)
            QCOMPARE(model->value(lot(r), QStringLiteral("id_trader")).toInt(), trader);
    }

    void subLotsCollapseAndExpand()
    {
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        const QModelIndex parent = lotWithSubLots();
        QVERIFY(parent.isValid());
        QTreeView* tree = bidTree();
        auto* model = static_cast<ViewBidsModel*>(tree->model());
        QVERIFY(tree->isExpanded(parent));
        // The texts are taken while the lot is expanded, because the same cells give different
        // texts once it is collapsed.
        const QString ownGood = shown(parent, QStringLiteral("NAME_GOOD"));
        const QString ownClient = shown(parent, QStringLiteral("NAME_CLIENT"));
        const QString ownVolume = shown(parent, QStringLiteral("LOT_VALUE"));
        // The collapsed amount is the lot's own volume plus those of its direct sub-lots. It is
        // summed from stored values, since adding up display texts would lose digits to rounding.
        double total = model->value(parent, QStringLiteral("LOT_VALUE")).toDouble();
        for (int r = 0; r < model->rowCount(parent); ++r)
            total += model->value(model->index(r, 0, parent), QStringLiteral("LOT_VALUE")).toDouble();

        tree->collapse(parent);
        // The client column shows the goods it corresponds to; amounts add up the sub-lots.
        QCOMPARE(shown(parent, QStringLiteral("NAME_CLIENT")), ownGood);
        // Together with the check above this is a swap: goods and client trade columns while the
        // lot is collapsed, and expanding has to put both back.
        QCOMPARE(shown(parent, QStringLiteral("NAME_GOOD")), ownClient);
        QCOMPARE(shown(parent, QStringLiteral("LOT_VALUE")),
            ColumnDisplayText(total, QStringLiteral("LOT_VALUE")));
        // The index is kept and asked again after expanding, to see the role switch off for the
        // very same cell.
        const QModelIndex price = parent.siblingAtColumn(viewColumnIndex(model->columns(), "START_PRICE"));
        QVERIFY(price.data(ViewBidsModel::CollapsedPriceRole).toBool());

        tree->expand(parent);
        QCOMPARE(shown(parent, QStringLiteral("NAME_CLIENT")), ownClient);
        QCOMPARE(shown(parent, QStringLiteral("NAME_GOOD")), ownGood);
        QCOMPARE(shown(parent, QStringLiteral("LOT_VALUE")), ownVolume);
        QVERIFY(!price.data(ViewBidsModel::CollapsedPriceRole).toBool());
    }

    void amountsUseTheRowsPrecision()
    {
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        bool sawNull = false;
        for (int r = 0; r < lots(); ++r) {
            // Rows with a precision of their own are skipped. The check is about the fallback of
            // two decimals when the field is null.
            if (!model->value(lot(r), QStringLiteral("PRECISION")).isNull())
                continue;
            sawNull = true;
            for (const char* column : { "START_PRICE", "SUM_NDS", "PRICE_WITH_NDS" }) {
                const QString text = shown(lot(r), QLatin1String(column));
                // Two decimals put the comma third from the end: "275,13" has 6 characters and its
                // comma at position 3. A text without a comma gives -1 and fails too, unless it is
                // just two characters long.
                QVERIFY2(text.indexOf(u',') == text.size() - 3, qPrintable(text));
            }
        }
        // Makes sure the page held at least one row with a null precision, or the loop would have
        // checked nothing.
        QVERIFY(sawNull);
        QCOMPARE(platform::FormatSettings::global().thousandSeparator, QChar(0x00A0));
    }

    void lotIdentifiersAndFocusAroundDeletion()
    {
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        auto id
            = [&](const QModelIndex& row) { return model->value(row, QStringLiteral("id_good")).toString(); };
        const QModelIndex parent = lotWithSubLots();
        QString idGood;
        QString addGood;

        // For a lot with sub-lots both identifiers are the lot's own.
        bidTree()->setCurrentIndex(parent);
        view().GetLotIdGoods(idGood, addGood);
        QCOMPARE(idGood, id(parent));
        QCOMPARE(addGood, id(parent));

        // A focused sub-lot reports its parent's identifiers, not its own. The parent needs at
        // least two sub-lots for this index to exist.
        bidTree()->setCurrentIndex(model->index(1, 0, parent));
        view().GetLotIdGoods(idGood, addGood);
        QCOMPARE(idGood, id(parent));
        QCOMPARE(addGood, id(parent));
        int next = 0;
        // The focus moves to the next top-level lot even when it starts from a sub-lot, so the
        // parent can't be the last lot on the page.
        view().GetFocusBeforeDel(next);
        QCOMPARE(QString::number(next), id(lot(parent.row() + 1)));

        bidTree()->setCurrentIndex(lot(0));
        view().GetLotIdGoods(idGood, addGood);
        QCOMPARE(idGood, id(lot(0)));
        // A lot without sub-lots leaves the second text empty. It held the previous lot's
        // identifier until now, so this also shows that the call overwrites it.
        QCOMPARE(addGood, QString());

        bidTree()->setCurrentIndex(lot(lots() - 1));
        // The last lot has no successor, so the one before it is chosen.
        view().GetFocusBeforeDel(next);
        QCOMPARE(QString::number(next), id(lot(lots() - 2)));
        // Nothing is really deleted here. The call has to find the lot by its identifier and make
        // it current again.
        view().SetFocusAfterDel(next);
        // Compared in column 0, because the current index may sit in another column of the same
        // row.
        QCOMPARE(bidTree()->currentIndex().siblingAtColumn(0), lot(lots() - 2));
    }

    // The kinds on offer depend on stage and role together. At stage 32, role 0 loses "Все заявки"
    // among the current bids and gets the participant's bids in the archive instead; role 1 gets
    // the same lists as the ordinary stage.
    void viewKinds_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("archived");
        const QStringList designed = { "Все заявки", "Мои заявки", "Мои заявки, отклоненные отделом" };
        QTest::newRow("ordinary stage") << 10 << 0 << designed << QStringList { "Все заявки", "Мои заявки" };
        QTest::newRow("address deals, role 0")
            << 32 << 0 << QStringList { "Мои заявки", "Мои заявки, отклоненные отделом" }
            << QStringList { "Заявки участника торгов", "Мои заявки" };
        QTest::newRow("address deals, role 1")
            << 32 << 1 << designed << QStringList { "Все заявки", "Мои заявки" };
    }

    void viewKinds()
    {
        QFETCH(int, stage);
        QFETCH(int, role);
        m_session.id_session_stage = stage;
        m_session.iRole = role;
        // The session state was changed after the views were built, so each popup is opened once
        // before its items are read.
        for (TUniView* v : { static_cast<TUniView*>(&view()), static_cast<TUniView*>(&archive()) }) {
            named<DropDownCombo>(*v, "cbxView")->showPopup();
            named<DropDownCombo>(*v, "cbxView")->hidePopup();
        }
        QTEST(items(named<DropDownCombo>(view(), "cbxView")), "current");
        QTEST(items(named<DropDownCombo>(archive(), "cbxView")), "archived");
    }

    void infoPanel()
    {
        firstPage(QStringLiteral("продажа"), QStringLiteral("Все заявки"));
        QToolButton* button = named<QToolButton>(view(), "btnInfo");
        // A collapsed lot with sub-lots only releases the button.
        const QModelIndex parent = lotWithSubLots();
        // Collapsed before it is focused, so that the click meets a lot that is already collapsed.
        // The panel has to stay shut and no description may be requested.
        bidTree()->collapse(parent);
        bidTree()->setCurrentIndex(parent);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!button->isChecked());
        QVERIFY(named<QWidget>(view(), "Panel4")->isHidden());
        QVERIFY(callsOf(QStringLiteral("opGetVgDataTemplate")).isEmpty());

        bidTree()->setCurrentIndex(lot(0));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(!named<QWidget>(view(), "Panel4")->isHidden());
        // "Все заявки" shows no participant.
        QVERIFY(named<QWidget>(view(), "FirmNamePanel")->isHidden());
        // With the participant panel hidden its data isn't requested either, so opening the panel
        // costs just the lot's description.
        QVERIFY(callsOf(QStringLiteral("odpGetVgFirmData")).isEmpty());
        const QVariantMap sent = lastInputs(QStringLiteral("opGetVgDataTemplate"));
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        QCOMPARE(sent.value("VNIDGOOD").toInt(), model->value(lot(0), QStringLiteral("id_good")).toInt());
        QCOMPARE(sent.value("VNIDSESSION").toInt(), 1234);
        QCOMPARE(sent.value("vsFromOff").toString(), QString());
        // The exchange describes the lot; the tax amounts are worked out here.
        QTreeWidget* lotList = named<QTreeWidget>(view(), "cxTreeList3");
        QVERIFY(lotList->topLevelItemCount() > 0);
        const auto taxRows = lotList->findItems(QStringLiteral("Сумма НДС"), Qt::MatchExactly);
        QCOMPARE(taxRows.size(), 1);
        QVERIFY(taxRows.constFirst()->text(1).contains(u','));

        // Focusing a collapsed lot closes the panel.
        bidTree()->setCurrentIndex(parent);
        // Moving the focus is enough to close the panel; the button has to pop up with it, or the
        // next click would switch the wrong way.
        QVERIFY(named<QWidget>(view(), "Panel4")->isHidden());
        QVERIFY(!button->isChecked());
    }

    void infoPanelOfAnOwnLotNamesTheParticipant()
    {
        // The exchange describes lot 900101 (its own scripted data).
        firstPage(QStringLiteral("продажа"), QStringLiteral("Мои заявки"));
        auto* model = static_cast<ViewBidsModel*>(bidTree()->model());
        QList<dataset::FieldDef> fields;
        for (const char* name : { "id_good", "add_good", "PRECISION" })
            fields.append({ QLatin1String(name), dataset::DataType::Integer, 0 });
        // Replaces the loaded page with a single row for the scripted lot, its fields in the order
        // of the names above: id_good 900101, add_good -1 and PRECISION 2. The kind chosen earlier
        // stays in force and brings up the participant panel.
        model->setPage(fields, { { 900101, -1, 2 } });
        bidTree()->setCurrentIndex(lot(0));
        QTest::mouseClick(named<QToolButton>(view(), "btnInfo"), Qt::LeftButton);
        QVERIFY(!named<QWidget>(view(), "FirmNamePanel")->isHidden());
        QTreeWidget* participant = named<QTreeWidget>(view(), "cxTreeList2");
        QCOMPARE(participant->topLevelItemCount(), 6);
        QCOMPARE(participant->topLevelItem(2)->text(1), QStringLiteral("ООО «Нива-Агро»"));
        QTreeWidget* lotList = named<QTreeWidget>(view(), "cxTreeList3");
        QHash<QString, QString> rows;
        for (int r = 0; r < lotList->topLevelItemCount(); ++r)
            rows.insert(lotList->topLevelItem(r)->text(0), lotList->topLevelItem(r)->text(1));
        QVERIFY(!rows.contains(QStringLiteral("Базовый товар")));
        // 200,5 × 450,25 = 90 275,13; 20 % of it 18 055,03.
        QCOMPARE(rows.value(QStringLiteral("Цена без НДС")), QStringLiteral("90\u00A0275,13"));
        QCOMPARE(rows.value(QStringLiteral("Сумма НДС")), QStringLiteral("18\u00A0055,03"));
        // The sum is taken from the rounded parts: 90 275,13 + 18 055,03 = 108 330,16. Adding
        // before rounding would give 90 275,125 + 18 055,025 = 108 330,15, so the order of
        // rounding matters.
        QCOMPARE(rows.value(QStringLiteral("Цена с НДС")), QStringLiteral("108\u00A0330,16"));
    }

    void archiveWarnsWithoutASession()
    {
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // The session passed in is the current one and doesn't count as a choice. The archive view
        // needs a session picked from its own list and otherwise stops before any request.
        archive().GetFirstPage(1234, trader);
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Не выбрана сессия из архива!") });
        QCOMPARE(boxes.shown().constFirst().icon, platform::MsgIcon::Warning);
        QVERIFY(m_fake->calls().entries().isEmpty());
    }

    void archiveSessionList_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("asked");
        QTest::newRow("ordinary stage") << 10 << "";
        // At stage 32 the list request names the current session; at stage 10 that input stays
        // empty.
        QTest::newRow("address deals") << 32 << "1234";
    }

    void archiveSessionList()
    {
        QFETCH(int, stage);
        // Set before the page is switched and the list is opened, because the stage decides what
        // the list request carries.
        m_session.id_session_stage = stage;
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        chooseRowInList(named<DropDownCombo>(archive(), "name_session_LookCombo"), 0);
        const QVariantMap sent = lastInputs(QStringLiteral("sessions_OP"));
        QCOMPARE(sent.value("vFromOff").toString(), QStringLiteral("YES"));
        QTEST(sent.value("vIdSession").toString(), "asked");
        // Row 0 of the list is session 1180, the number archiveLoadsTheChosenSession expects at
        // the start of its parameters.
        QCOMPARE(named<QLabel>(archive(), "number_ses_Label")->text(), QStringLiteral("1180"));
        QVERIFY(!named<QLabel>(archive(), "number_ses_Label")->isHidden());
        // Choosing loads nothing.
        QVERIFY(callsOf(countOperation).isEmpty());
    }

    // The archived session's values are the exchange's texts: shown as they stand.
    void archiveValuesWithMarkupAreShownAsText()
    {
        const QString begins = testsupport::withMarkup(QStringLiteral("14.12.2026 10:00"));
        // The scripted reply has to be in place before the archive page asks for its list. Its
        // condition limits it to requests with vFromOff set to YES.
        m_fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("sessions_OP"),
            { { "when", QJsonObject { { "vFromOff", "YES" } } },
                { "return",
                    QJsonArray { QJsonObject { { "id_session", 1180 }, { "id_type_market", 0 },
                        { "id_session_stage", 40 }, { "time_begin", begins },
                        { "name_session_stage", "Торги завершены" }, { "cur_date", "20261217T09:00:00000" },
                        { "IS_POSSIBILITY_ADDRESS_DEALS", 0 }, { "name_session", "Зерно" },
                        { "id_session_type", 1 } } } } });
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        chooseRowInList(named<DropDownCombo>(archive(), "name_session_LookCombo"), 0);
        QCOMPARE(named<QLabel>(archive(), "time_session_Label")->text(), begins);
        // Equal text alone isn't enough, since a label could hold the markup and still render it.
        // The label must also be one that shows plain text.
        QVERIFY(testsupport::showsPlainText(named<QLabel>(archive(), "time_session_Label")));
        QVERIFY(testsupport::showsPlainText(named<QLabel>(archive(), "number_ses_Label")));
    }

    void archiveLoadsTheChosenSession()
    {
        named<QTabWidget>(form(), "cxPageControl1")->setCurrentIndex(Tmain_Form::PageArchive);
        chooseRowInList(named<DropDownCombo>(archive(), "name_session_LookCombo"), 0);
        choose(named<DropDownCombo>(archive(), "cbxNaprav"), QStringLiteral("продажа"));
        choose(named<DropDownCombo>(archive(), "cbxView"), QStringLiteral("Все заявки"));
        // Passes the current session 1234, yet the parameters have to begin with the chosen 1180
        // and keep 1234 at the end. The two session fields aren't interchangeable.
        archive().GetFirstPage(1234, trader);
        const QList<fakeexchange::RecordedCall> counts = callsOf(countOperation);
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.constFirst().params.value("sFromOff").toString(), QStringLiteral("YES"));
        // "Все заявки" follows the direction directly: this kind carries no trader number, unlike
        // "Мои заявки".
        QVERIFY(lastCountParams().startsWith(QStringLiteral("1180;продажа;Все заявки;;")));
        QVERIFY(lastCountParams().endsWith(QStringLiteral(";1234;")));
        QCOMPARE(lastInputs(pageProvider).value("vsFromOff").toString(), QStringLiteral("YES"));
        const auto query = m_fake->scenario().bidBook()->parse(lastCountParams());
        QVERIFY(query);
        // The exchange's own count for the same query is the expected total, here with the flag
        // set to true for archived bids.
        QCOMPARE(named<QLabel>(archive(), "pnlAllLot")->text(),
            QString::number(m_fake->scenario().bidBook()->count(*query, true)));
        QVERIFY(named<QTreeView>(archive(), "cxDBTreeList1")->model()->rowCount() > 0);
    }

    void seekWithoutASessionSaysSo()
    {
        named<QLabel>(form(), "number_ses_Label")->clear();
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // trigger() does nothing on a disabled action, so the command is enabled by hand to reach
        // its session check.
        named<QAction>(form(), "tool_seek_TB")->setEnabled(true);
        named<QAction>(form(), "tool_seek_TB")->trigger();
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Необходимо произвести выбор сессии!") });
        QVERIFY(m_fake->calls().entries().isEmpty());
        // The check-style button is released when the command ends early too.
        QVERIFY(!named<QAction>(form(), "tool_seek_TB")->isChecked());
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs init() and cleanup()
// around each test and each data row.
QTEST_MAIN(TestUniView)
#include "tst_uniview.moc"
