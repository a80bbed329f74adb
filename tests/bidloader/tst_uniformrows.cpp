// The rows of a lot in the bid-entry form against the fake exchange's full template: adding lots
// and positions, copying a lot into its positions, collapsing with totals and expanding, deleting,
// and the marks for the batch send with what the form tells the main window of them.
#include "UniFormFixture.h"

#include "bidloader/entryform/CollapsedLotCells.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace {

// The cells of the price columns, "LOT_VALUE;START_PRICE;MAX_PRICE" ("" for a cell never set).
const QStringList kPriceColumns { QStringLiteral("LOT_VALUE"), QStringLiteral("START_PRICE"),
    QStringLiteral("MAX_PRICE") };

} // namespace

// Drives the bid-entry form through its public commands, its tree view and its model, then reads
// back what the cells hold, what the user sees and what the host was told. One fixture holds the
// form, the session and the view, and the small helpers go through it, so a test calls make()
// before touching form(), model() or the rows. Session fields that steer the form, such as the
// stage, are set before make(). Two kinds of snapshot recur: shown texts, which collapsing
// changes, and stored cells, which it must not.
class TestUniFormRows : public QObject {
    Q_OBJECT

private:
    // Owns the form under test and the host that records its notices. The accessors below
    // dereference its form pointer, so they are usable only once make() has built the form.
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }
    LotRowsModel& model() { return *form().model(); }
    QModelIndex at(const QModelIndex& row, const QString& column) const { return m_x.at(row, column); }

    // Splits on semicolons because the numbers themselves use a decimal comma. An empty or absent
    // part writes nothing, which leaves that cell never set rather than holding empty text: ";2;"
    // fills START_PRICE alone.
    void fillPrices(const QModelIndex& row, const QString& values)
    {
        const QStringList parts = values.split(QLatin1Char(';'));
        for (int i = 0; i < kPriceColumns.size() && i < parts.size(); ++i) {
            if (!parts.at(i).isEmpty())
                form().setCell(row, kPriceColumns.at(i), UniCell::of(parts.at(i)));
        }
    }

    // A lot (with 2 decimals of precision) and its positions, priced as given.
    QModelIndex pricedLot(const QString& lotPrices, const QStringList& positionPrices)
    {
        const QModelIndex lot = form().addLot();
        // Set before the prices so that the expected texts of START_PRICE carry two decimals, as
        // in "15,00".
        form().setCell(lot, u"PRECISION", UniCell::of(QStringLiteral("2")));
        fillPrices(lot, lotPrices);
        for (const QString& prices : positionPrices)
            fillPrices(form().addPosition(lot), prices);
        return lot;
    }

    // What the cell shows the user: a currency cell through its display rules, any other its text.
    QString seen(const QModelIndex& row, const QString& column)
    {
        const QModelIndex index = at(row, column);
        // Currency columns are formatted by the form's rules, so reading their display role here
        // would skip the rounding and decimals that the tests on totals compare.
        if (model().column(index.column())->isCurrency())
            return form().rules().currencyText(index);
        return index.data(Qt::DisplayRole).toString();
    }

    // Every cell of the row as shown.
    QStringList shownRow(const QModelIndex& row)
    {
        QStringList texts;
        for (const UniColumnSpec& column : model().columns())
            texts.append(seen(row, column.name));
        return texts;
    }

    // Raw cells in column order, independent of display. Comparing two such lists shows whether an
    // operation changed stored data, even where the shown text differs because the lot is
    // collapsed.
    QList<UniCell> cellsOf(const QModelIndex& row)
    {
        QList<UniCell> cells;
        for (int c = 0; c < model().columnCount(); ++c)
            cells.append(model().cell(row, c));
        return cells;
    }

    // Goes through the view, as a user does, and relies on the form passing the change on to the
    // model. Column 0 is used because a tree view keeps its expanded state and its children on the
    // first column's index.
    void collapse(const QModelIndex& lot) { m_x.rows()->collapse(lot.siblingAtColumn(0)); }
    void expand(const QModelIndex& lot) { m_x.rows()->expand(lot.siblingAtColumn(0)); }
    // Makes the row current, which is how AddRow and DelNode find the row they act on.
    void focus(const QModelIndex& row) { m_x.rows()->setCurrentIndex(at(row, "NAME_GOOD")); }

    // A mark never set or Null counts as unmarked, so hasValue() is asked before the value is
    // read.
    bool marked(const QModelIndex& row)
    {
        const UniCell mark = form().cell(row, u"CHECK");
        return mark.hasValue() && mark.value().toBool();
    }

    // The local number a lot receives from iNodeCounter when it is added. The payment-terms
    // records are looked up by the same number, so it has to be read before the lot is deleted.
    int lotKey(const QModelIndex& lot) { return form().cell(lot, u"id_good").value().toInt(); }
    bool hasPaymentRecord(int key) { return form().lotRecords().hasLot(key); }

private slots:
    // Qt Test calls this once, while init() and cleanup() run around each test function and each
    // of its data rows. Host counters and session changes made by one row therefore belong to that
    // row's own setup and teardown.
    void initTestCase() { m_x.start(); }
    void init() { m_x.setUp(); }
    void cleanup() { m_x.tearDown(); }

    // Both numbers are the state after the command, starting from one lot with one position.
    // Exactly one of them grows by one: "lot" and "none" end with 2 lots, "position" with 2
    // positions.
    void addCommandAddsALotOrAPositionOfTheFocusedLot_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("lots");
        QTest::addColumn<int>("positionsOfFirst");
        QTest::newRow("nothing focused") << "none" << 2 << 1;
        QTest::newRow("a lot focused: another lot, never a child") << "lot" << 2 << 1;
        QTest::newRow("a position focused: a position of its lot") << "position" << 1 << 2;
    }

    // What AddRow creates depends on the level of the focused row. The lot gets a WOOD value
    // first, so that a new position can be told from a new lot by whether it inherited that value.
    void addCommandAddsALotOrAPositionOfTheFocusedLot()
    {
        QFETCH(QString, focused);
        QFETCH(int, lots);
        QFETCH(int, positionsOfFirst);
        m_x.make();
        const QModelIndex lot = form().addLot();
        form().setCell(lot, u"WOOD", UniCell::of(QStringLiteral("Рапс")));
        const QModelIndex position = form().addPosition(lot);
        // Copies the lot's values to the position that already exists, so it starts out consistent
        // with its lot before the command runs.
        form().rules().SetNodeValues(lot);
        if (focused == QLatin1String("lot"))
            focus(lot);
        else if (focused == QLatin1String("position"))
            focus(position);
        else
            m_x.rows()->setCurrentIndex({});
        // iNodeCounter holds the number the next lot will take. A new lot must carry this value,
        // whereas a new position takes its lot's number and must leave the counter as it was.
        const int keyBefore = iNodeCounter;

        form().AddRow();

        QCOMPARE(model().lotCount(), lots);
        QCOMPARE(model().rowCount(lot), positionsOfFirst);
        // The focus may land in some other column, so it is brought to column 0 to be comparable
        // with the index built from row and parent.
        const QModelIndex added = m_x.rows()->currentIndex().siblingAtColumn(0);
        if (lots == 2) {
            // A new lot is focused with the next local number and its payment-terms record.
            QCOMPARE(added, model().index(1, 0));
            QCOMPARE(lotKey(added), keyBefore);
            QVERIFY(hasPaymentRecord(keyBefore));
            QVERIFY(form().cell(added, u"WOOD").isUnset());
        } else {
            // The new position is focused and has its lot's values.
            QCOMPARE(added, model().index(1, 0, lot));
            QCOMPARE(form().cell(added, u"WOOD").text(), QStringLiteral("Рапс"));
            QCOMPARE(lotKey(added), lotKey(lot));
            QCOMPARE(iNodeCounter, keyBefore);
        }
    }

    // One column for each collapsing level, the level's number standing in brackets in the row
    // name. Only level 0 is copied down from the lot.
    void positionsTakeOnlyTheLotLevelColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("copied");
        QTest::newRow("lot level (0)") << "CODE_TNVED" << true;
        QTest::newRow("cleared when collapsed (1)") << "ADD_INFORMATION" << false;
        QTest::newRow("position level (2)") << "START_PRICE" << false;
        QTest::newRow("goods group when collapsed (3)") << "NAME_STAT_GROUP" << false;
    }

    // The position is given its own text first and the lot a different one, so after SetNodeValues
    // the surviving text tells whether the column was copied. Editability has to agree with it: a
    // copied column is closed in the position and open in the lot.
    void positionsTakeOnlyTheLotLevelColumns()
    {
        QFETCH(QString, column);
        QFETCH(bool, copied);
        m_x.make();
        const QModelIndex lot = form().addLot();
        const QModelIndex position = form().addPosition(lot);
        form().setCell(position, column, UniCell::of(QStringLiteral("своё")));
        form().setCell(lot, column, UniCell::of(QStringLiteral("12")));
        form().rules().SetNodeValues(lot);
        QCOMPARE(m_x.text(position, column), copied ? QStringLiteral("12") : QStringLiteral("своё"));
        // A lot-level column is the lot's alone: its positions refuse it.
        QCOMPARE(bool(model().flags(at(position, column)) & Qt::ItemIsEditable), !copied);
        QVERIFY(model().flags(at(lot, column)) & Qt::ItemIsEditable);
    }

    // An edit through setData() does the whole cascade by itself, without a separate SetNodeValues
    // call: the new value goes to the positions, and there the columns depending on it are
    // emptied.
    void lotEditReachesItsPositionsAndEmptiesTheirDependants()
    {
        m_x.make();
        const QModelIndex lot = form().addLot();
        form().setCell(lot, u"SIZE_GOOD", UniCell::of(QStringLiteral("Крупный")));
        const QModelIndex position = form().addPosition(lot);
        form().rules().SetNodeValues(lot);
        // Sort and code are written after the size has been copied down, so that the setData()
        // below is the step that empties them.
        form().setCell(position, u"SORT", UniCell::of(QStringLiteral("Высший")));
        form().setCell(position, u"STAT_CODE_7", UniCell::of(QStringLiteral("1")));
        // The user changes the lot's size through its cell: the position follows, and its sort,
        // which depends on the size, is emptied with its code.
        QVERIFY(model().setData(at(lot, "SIZE_GOOD"), QStringLiteral("Мелкий")));
        QCOMPARE(m_x.text(position, "SIZE_GOOD"), QStringLiteral("Мелкий"));
        QVERIFY(form().cell(position, u"SORT").isMissing());
        QVERIFY(form().cell(position, u"STAT_CODE_7").isMissing());
    }

    void collapsedLotShowsItsTotals_data()
    {
        QTest::addColumn<QString>("lot");
        QTest::addColumn<QStringList>("positions");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("startPrice");
        QTest::addColumn<QString>("maxPrice");
        // Quantity is 10 + 5 + 2,5 = 17,5. The start price is weighted by quantity: 10*2,5 +
        // 5*3,333 + 2,5*1,01 = 44,19. The maximum price gives 33 + 22 + 17,5 = 72,5, which is
        // shown as the whole number 73.
        QTest::newRow("sum, weighted to the cent, weighted to a whole")
            << "10;2,5;3,3" << QStringList { "5;3,333;4,4", "2,5;1,01;7" } << "17,5"
            << "44,19"
            << "73";
        // The lot has neither quantity nor maximum price, so those two totals stay blank although
        // the position has both. The start price is set, and the missing quantity weighs nothing:
        // 0*2 + 5*3 = 15.
        QTest::newRow("an empty lot cell stays empty") << ";2;" << QStringList { "5;3;1" } << ""
                                                       << "15,00"
                                                       << "";
        // The quantity "x" adds 0 to the sum and also takes its row's prices out of the weighted
        // totals: 4 + 0 + 1 = 5, 4*1,5 + 0*9 + 1*2 = 8 and 4*2 + 0*9 + 1*2 = 10.
        QTest::newRow("text that is no number counts 0")
            << "4;1,5;2" << QStringList { "x;9;9", "1;2;2" } << "5"
            << "8,00"
            << "10";
        // Halves go up in both roundings: 1*0,005 becomes 0,01 and 1*0,5 becomes 1.
        QTest::newRow("rounding of the weighted totals") << "1;0,005;0,5" << QStringList { "1;0;0" } << "2"
                                                         << "0,01"
                                                         << "1";
    }

    // Totals are a matter of display. The same lot is compared before, during and after
    // collapsing, in what it shows, what it stores and what it would send.
    void collapsedLotShowsItsTotals()
    {
        QFETCH(QString, lot);
        QFETCH(QStringList, positions);
        QFETCH(QString, quantity);
        QFETCH(QString, startPrice);
        QFETCH(QString, maxPrice);
        m_x.make();
        const QModelIndex row = pricedLot(lot, positions);
        // Preparing the row for the wire writes its service columns first.
        const QStringList sentBefore = form().sender().AppendRowData(row);
        // Taken after AppendRowData(), because that call fills service columns; an earlier
        // snapshot would differ from the later one for a reason that has nothing to do with
        // collapsing.
        const QList<UniCell> values = cellsOf(row);
        const QStringList shownBefore = shownRow(row);

        collapse(row);
        QVERIFY(model().isCollapsed(row));
        QCOMPARE(seen(row, "LOT_VALUE"), quantity);
        QCOMPARE(seen(row, "START_PRICE"), startPrice);
        QCOMPARE(seen(row, "MAX_PRICE"), maxPrice);
        // The lot's values are untouched: a collapsed lot sends its own.
        QCOMPARE(cellsOf(row), values);
        QCOMPARE(form().sender().AppendRowData(row), sentBefore);

        expand(row);
        QVERIFY(!model().isCollapsed(row));
        // Expanding has to bring back every shown text of the row, not only the three totals,
        // since other columns are blanked or replaced while it is collapsed.
        QCOMPARE(shownRow(row), shownBefore);
        QCOMPARE(cellsOf(row), values);
    }

    // Covers the columns that do not show a total: the lot's own quantity and price, a note that
    // is blanked, a group name replaced by the session's, and a lot-level code and a mark that
    // stay as they are.
    void collapsedLotShowsOwnValuesGroupNameAndBlanks()
    {
        m_x.make();
        const QModelIndex lot = pricedLot(QStringLiteral("10;2;3"), { QStringLiteral("5;1;1") });
        form().setCell(lot, u"ADD_INFORMATION", UniCell::of(QStringLiteral("примечание")));
        form().setCell(lot, u"NAME_STAT_GROUP", UniCell::of(QStringLiteral("своё")));
        form().setCell(lot, u"CHECK", UniCell::of(true));
        form().setCell(lot, u"CODE_TNVED", UniCell::of(QStringLiteral("1001")));
        collapse(lot);
        // Each aggregated column's own value shows in the column after it.
        QCOMPARE(seen(lot, "LOT_VALUE_OWN"), QStringLiteral("10"));
        QCOMPARE(seen(lot, "START_PRICE_OWN"), QStringLiteral("2,00"));
        QCOMPARE(seen(lot, "ADD_INFORMATION"), QString());
        // The lot's own text is hidden behind the session's group name while it is collapsed; the
        // stored cell is not what is displayed here.
        QCOMPARE(seen(lot, "NAME_STAT_GROUP"), m_x.host->session.goodsGroupName);
        QCOMPARE(seen(lot, "CODE_TNVED"), QStringLiteral("1001"));
        // The mark stays the lot's own, shown as it is.
        QCOMPARE(at(lot, "CHECK").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A lot without positions does not collapse into totals.
        const QModelIndex single = pricedLot(QStringLiteral("3;3;3"), {});
        // Asked of the model directly, so that the refusal is the model's own and does not depend
        // on the view having a branch to close.
        form().model()->collapseLot(single, m_x.host->session.goodsGroupName);
        QVERIFY(!model().isCollapsed(single));
    }

    // A weighted rule is a column reference followed by an asterisk. The references here name no
    // usable column: one lies past the three columns, one is 0 and one is not a number.
    void weightedRuleNamingNoColumnShowsNoTotal_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("beyond the template") << "999*";
        QTest::newRow("column 0") << "0*";
        QTest::newRow("not a number") << "x*";
    }

    // Works on collapsedLotCells() alone, without a form. With no weight column there is neither a
    // total in column 0 nor the lot's own value in column 1 after it, so the result must hold no
    // entry for either.
    void weightedRuleNamingNoColumnShowsNoTotal()
    {
        QFETCH(QString, rule);
        QList<UniColumnSpec> columns(3);
        for (int i = 0; i < 3; ++i)
            columns[i].index = i;
        columns[0].record.CountWhenCollapsing = rule;
        // The value depends on the row alone, so each cell is a valid number and only the rule can
        // be the reason for a missing total.
        const auto cellAt = [](int row, int) { return UniCell::of(QString::number(row + 2)); };
        const QHash<int, UniCell> shown = collapsedLotCells(columns, 1, cellAt, QStringLiteral("Группа"));
        QVERIFY(!shown.contains(0));
        QVERIFY(!shown.contains(1));
    }

    // Own values must belong to the lot itself and not to its row number. Deleting the middle lot
    // moves the third one up a row while the first is still collapsed, which would mix up anything
    // remembered by position.
    void expandingRestoresEachLotsOwnValuesWhateverHappenedBetween()
    {
        m_x.make();
        const QModelIndex a = pricedLot(QStringLiteral("10;2;1"), { QStringLiteral("5;3;1") });
        const QModelIndex b = pricedLot(QStringLiteral("1;1;1"), { QStringLiteral("1;1;1") });
        const QModelIndex c = pricedLot(QStringLiteral("7;4;1"), { QStringLiteral("3;5;1") });
        form().setCell(a, u"ADD_INFORMATION", UniCell::of(QStringLiteral("лот А")));
        form().setCell(b, u"ADD_INFORMATION", UniCell::of(QStringLiteral("лот Б")));
        // Persistent indexes follow their rows: when b is deleted, c moves from row 2 to row 1,
        // and a plain index to it would no longer be valid to use.
        const QPersistentModelIndex first(a);
        const QPersistentModelIndex third(c);
        const QStringList shownA = shownRow(a);
        const QList<UniCell> valuesA = cellsOf(a);

        collapse(a);
        collapse(b);
        // Another lot edited, the collapsed lot between them deleted, a new lot added.
        form().setCell(c, u"ADD_INFORMATION", UniCell::of(QStringLiteral("лот В")));
        focus(b);
        form().DelNode();
        QCOMPARE(model().lotCount(), 2);
        const QModelIndex d = pricedLot(QStringLiteral("9;9;9"), { QStringLiteral("9;9;9") });
        collapse(third);
        // Quantity 7 + 3 = 10 and start price 7*4 + 3*5 = 43, both from c's own rows, although c
        // now stands where the deleted lot was.
        QCOMPARE(seen(third, "LOT_VALUE"), QStringLiteral("10"));
        QCOMPARE(seen(third, "START_PRICE"), QStringLiteral("43,00"));

        expand(first);
        QCOMPARE(shownRow(first), shownA);
        QCOMPARE(cellsOf(first), valuesA);
        expand(third);
        // The note written while the other lots were collapsed is c's latest own value, so that is
        // what expanding must show.
        QCOMPARE(seen(third, "ADD_INFORMATION"), QStringLiteral("лот В"));
        QCOMPARE(seen(third, "LOT_VALUE"), QStringLiteral("7"));
        QCOMPARE(seen(d, "LOT_VALUE"), QStringLiteral("9"));
    }

    // positionsAfter of -1 means that the lot itself is gone; baseGoodKept is not looked at in
    // those rows. Stage 32 is the address-deals stage, where a position is kept and the deletion
    // of a lot is reported to the host.
    void deletingRows_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("positions");
        QTest::addColumn<int>("lotsAfter");
        QTest::addColumn<int>("positionsAfter");
        QTest::addColumn<bool>("baseGoodKept");
        QTest::addColumn<int>("noLotsLeft");
        QTest::addColumn<int>("addressDealDeletions");
        QTest::newRow("the only position clears the base good")
            << 0 << "position" << 1 << 2 << 0 << false << 0 << 0;
        QTest::newRow("one of two positions") << 0 << "position" << 2 << 2 << 1 << true << 0 << 0;
        QTest::newRow("a lot with its positions") << 0 << "lot" << 2 << 1 << -1 << false << 0 << 0;
        QTest::newRow("the last lot") << 0 << "only lot" << 1 << 0 << -1 << false << 1 << 0;
        QTest::newRow("a position in address deals stays")
            << 32 << "position" << 1 << 2 << 1 << true << 0 << 0;
        QTest::newRow("a lot in address deals") << 32 << "lot" << 1 << 1 << -1 << false << 0 << 1;
    }

    // DelNode works on the focused row. A position goes alone and its lot keeps its payment terms,
    // while a lot takes its positions and its record with it.
    void deletingRows()
    {
        QFETCH(int, stage);
        QFETCH(QString, focused);
        QFETCH(int, positions);
        QFETCH(int, lotsAfter);
        QFETCH(int, positionsAfter);
        QFETCH(bool, baseGoodKept);
        QFETCH(int, noLotsLeft);
        QFETCH(int, addressDealDeletions);
        m_x.host->session.id_session_stage = stage;
        m_x.make();
        const QModelIndex lot
            = pricedLot(QStringLiteral("1;1;1"), QStringList(positions, QStringLiteral("1;1;1")));
        form().setCell(lot, u"BASE_GOOD", UniCell::of(true));
        // Read now, because the number cannot be asked of the lot once it has been deleted.
        const int key = lotKey(lot);
        // Becomes invalid when the lot is removed, which is how the two outcomes are told apart
        // below.
        const QPersistentModelIndex kept(lot);
        // A second lot keeps the form from running empty, so that only the "only lot" row makes
        // the host hear that no lots are left.
        if (focused != QLatin1String("only lot"))
            pricedLot(QStringLiteral("2;2;2"), {});
        focus(focused == QLatin1String("position") ? model().index(0, 0, lot) : lot);

        form().DelNode();

        QCOMPARE(model().lotCount(), lotsAfter);
        if (positionsAfter >= 0) {
            QVERIFY(kept.isValid());
            QCOMPARE(model().rowCount(kept), positionsAfter);
            const UniCell base = form().cell(kept, u"BASE_GOOD");
            // Deleting the last position takes the base-good value off the lot; with a position
            // remaining, or its deletion refused, the value stays.
            QCOMPARE(base.hasValue(), baseGoodKept);
            QVERIFY(hasPaymentRecord(key));
        } else {
            // A lot goes with its positions and its payment terms.
            QVERIFY(!kept.isValid());
            QVERIFY(!hasPaymentRecord(key));
        }
        QCOMPARE(m_x.host->noLotsLeftCount, noLotsLeft);
        QCOMPARE(m_x.host->addressDealDeletions, addressDealDeletions);
    }

    // Collapsed with a click on its branch while one of its positions has the focus, a lot takes the
    // focus: "Удалить" then deletes what the user sees, the lot, not the hidden position.
    void collapsingWithTheMouseFocusesTheLot()
    {
        m_x.make();
        const QModelIndex lot = pricedLot(QStringLiteral("1;1;1"), { QStringLiteral("1;1;1") });
        const QPersistentModelIndex other(pricedLot(QStringLiteral("2;2;2"), {}));
        // The branch click toggles, so the lot has to be open first for the click to close it.
        expand(lot);
        focus(model().index(0, 0, lot));
        QTreeView* view = m_x.rows();
        // The rectangle of a first-column item begins after its indentation. Half an indentation
        // to the left of it is the middle of the branch area, where the click toggles the row and
        // does not select a cell.
        const QRect cell = view->visualRect(lot.siblingAtColumn(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
            QPoint(cell.left() - view->indentation() / 2, cell.center().y()));
        QTRY_VERIFY(!view->isExpanded(lot.siblingAtColumn(0)));
        QCOMPARE(view->currentIndex(), at(lot, "NAME_GOOD"));

        form().DelNode();
        QCOMPARE(model().lotCount(), 1);
        // The other lot moved from row 1 to row 0, which shows that the whole clicked lot was
        // deleted and not its position.
        QCOMPARE(QModelIndex(other).row(), 0);
    }

    // Sale and purchase are the same lot with a different ID_NAPRAV, and only the purchase may
    // edit the analogs column. The two position rows differ in the level of their column.
    void editingRulesRefuseBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a collapsed lot") << 0 << "collapsed lot"
                                         << "CODE_TNVED" << false;
        QTest::newRow("analogs of a sale") << 0 << "sale"
                                           << "IS_TRADE_ANALOGUES" << false;
        QTest::newRow("analogs of a purchase") << 0 << "purchase"
                                               << "IS_TRADE_ANALOGUES" << true;
        QTest::newRow("a lot-level column of a position") << 0 << "position"
                                                          << "CODE_TNVED" << false;
        QTest::newRow("a position-level column of a position") << 0 << "position"
                                                               << "ADD_INFORMATION" << true;
    }

    // Three answers have to agree: the editable flag, the result of setData() and whether the cell
    // changed. A refusal that came after the write would pass the first two and fail the last.
    void editingRulesRefuseBeforeAnythingIsWritten()
    {
        QFETCH(int, stage);
        QFETCH(QString, row);
        QFETCH(QString, column);
        QFETCH(bool, allowed);
        m_x.host->session.id_session_stage = stage;
        m_x.make();
        const QModelIndex lot = pricedLot(QStringLiteral("1;1;1"), { QStringLiteral("1;1;1") });
        QModelIndex target = lot;
        if (row == QLatin1String("collapsed lot"))
            collapse(lot);
        else if (row == QLatin1String("position"))
            target = model().index(0, 0, lot);
        else
            form().setCell(lot, u"ID_NAPRAV",
                UniCell::of(
                    row == QLatin1String("sale") ? QStringLiteral("продажа") : QStringLiteral("покупка")));
        const QModelIndex cell = at(target, column);
        // A copy of the cell with its state, so an unset cell turned into an empty one would count
        // as a change as well.
        const UniCell before = model().cell(cell);
        QCOMPARE(bool(model().flags(cell) & Qt::ItemIsEditable), allowed);
        QCOMPARE(model().setData(cell, QStringLiteral("77")), allowed);
        QCOMPARE(model().cell(cell) == before, !allowed);
    }

    // Different reasons for refusing a tick: the lot is collapsed, the base good belongs to a lot
    // that has positions or to a position, or the stage is address deals.
    void checkToggleRefusedLeavesTheModelUnchanged_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("column");
        QTest::newRow("the mark of a collapsed lot") << 0 << "collapsed lot"
                                                     << "CHECK";
        QTest::newRow("the base good of a lot with positions") << 0 << "lot"
                                                               << "BASE_GOOD";
        QTest::newRow("the base good of a position") << 0 << "position"
                                                     << "BASE_GOOD";
        QTest::newRow("a mark in address deals") << 32 << "lot without positions"
                                                 << "CHECK";
        QTest::newRow("a base good in address deals") << 32 << "lot without positions"
                                                      << "BASE_GOOD";
    }

    // An accepted tick has side effects beyond its own cell: it can mark positions, add a first
    // position and notify the host. Each of them is checked to be absent after a refusal.
    void checkToggleRefusedLeavesTheModelUnchanged()
    {
        QFETCH(int, stage);
        QFETCH(QString, row);
        QFETCH(QString, column);
        m_x.host->session.id_session_stage = stage;
        m_x.make();
        const bool withPositions = row != QLatin1String("lot without positions");
        const QModelIndex lot = pricedLot(QStringLiteral("1;1;1"),
            withPositions ? QStringList { QStringLiteral("1;1;1") } : QStringList {});
        if (row == QLatin1String("collapsed lot"))
            collapse(lot);
        const QModelIndex target = row == QLatin1String("position") ? model().index(0, 0, lot) : lot;
        const QList<UniCell> lotBefore = cellsOf(lot);
        const int positionsBefore = model().rowCount(lot);

        QVERIFY(!model().setData(at(target, column), int(Qt::Checked), Qt::CheckStateRole));

        QCOMPARE(cellsOf(lot), lotBefore);
        // Ticking the base good can create a position, so the row count is compared as well as the
        // cells.
        QCOMPARE(model().rowCount(lot), positionsBefore);
        if (withPositions)
            QVERIFY(form().cell(model().index(0, 0, lot), column).isMissing());
        // Still -1, so the host has been told nothing about marks, and no delayed notice is
        // waiting to tell it later.
        QCOMPARE(m_x.host->lotsMarked, -1);
        QVERIFY(!form().marks().sendStateUpdatePending());
    }

    // The host hears of the first mark at once but of the last mark's removal only after a delay,
    // so both the immediate state and the pending update are checked.
    void markingALotMarksItsPositionsAndTheSendCommandsFollow()
    {
        m_x.make();
        QCOMPARE(m_x.host->formMarks, 0);
        const QModelIndex lot
            = pricedLot(QStringLiteral("1;1;1"), { QStringLiteral("1;1;1"), QStringLiteral("2;2;2") });
        const QModelIndex other = pricedLot(QStringLiteral("1;1;1"), {});
        QVERIFY(model().setData(at(lot, "CHECK"), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(m_x.host->lotsMarked, 1); // at once
        QVERIFY(marked(model().index(0, 0, lot)) && marked(model().index(1, 0, lot)));
        QVERIFY(!marked(other));
        QVERIFY(form().marks().anyLotChecked());

        QVERIFY(model().setData(at(lot, "CHECK"), int(Qt::Unchecked), Qt::CheckStateRole));
        QVERIFY(!marked(model().index(0, 0, lot)));
        // The single send comes back only a moment later.
        QCOMPARE(m_x.host->lotsMarked, 1);
        QVERIFY(form().marks().sendStateUpdatePending());
        // Polls until the delayed update has run; a plain comparison here would still see 1.
        QTRY_COMPARE(m_x.host->lotsMarked, 0);

        // The form coming on screen tells the main window of its marks.
        form().setCell(other, u"CHECK", UniCell::of(true));
        form().hide();
        form().show();
        QCOMPARE(m_x.host->formMarks, 1);
    }

    // A lot without positions accepts the tick and gets a position filled with its values, opened
    // in the view. Deleting that position undoes the tick and leaves the cell Null.
    void checkingTheBaseGoodGivesALotItsFirstPosition()
    {
        m_x.make();
        const QModelIndex lot = form().addLot();
        form().setCell(lot, u"WOOD", UniCell::of(QStringLiteral("Рапс")));
        QVERIFY(model().setData(at(lot, "BASE_GOOD"), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(model().rowCount(lot), 1);
        const QModelIndex position = model().index(0, 0, lot);
        QCOMPARE(m_x.text(position, "WOOD"), QStringLiteral("Рапс"));
        QVERIFY(m_x.rows()->isExpanded(lot));
        focus(position);
        form().DelNode();
        QVERIFY(form().cell(lot, u"BASE_GOOD").isNull());
    }

    void selectAllAndClear_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("popup menu") << false;
        QTest::newRow("Ctrl+= and Ctrl+-") << true;
    }

    // The menu actions and the keys must give the same result: all rows marked, positions
    // included, then all unmarked.
    void selectAllAndClear()
    {
        QFETCH(bool, byKeys);
        m_x.make();
        const QModelIndex lot = pricedLot(QStringLiteral("1;1;1"), { QStringLiteral("1;1;1") });
        const QModelIndex other = pricedLot(QStringLiteral("1;1;1"), {});
        const QModelIndex position = model().index(0, 0, lot);
        if (byKeys)
            QTest::keyClick(m_x.rows(), Qt::Key_Equal, Qt::ControlModifier);
        else
            testsupport::named<QAction>(form(), "pickup")->trigger();
        QVERIFY(marked(lot) && marked(position) && marked(other));
        // Two lots are marked, yet the host receives 1: the value says whether there are marks,
        // not how many.
        QCOMPARE(m_x.host->lotsMarked, 1);
        if (byKeys)
            QTest::keyClick(m_x.rows(), Qt::Key_Minus, Qt::ControlModifier);
        else
            testsupport::named<QAction>(form(), "clear")->trigger();
        QVERIFY(!marked(lot) && !marked(position) && !marked(other));
        // Compared without waiting, unlike the removal of a single mark by its checkbox: clearing
        // everything reaches the host at once.
        QCOMPARE(m_x.host->lotsMarked, 0);
    }

    // The view's signal is emitted by hand at the same point twice, first with an empty form and
    // then with a lot under it, so the row is the only difference.
    void popupMenuOpensOnlyOverRows()
    {
        m_x.make();
        auto* menu = testsupport::named<QMenu>(form(), "PopupActionBar1");
        emit m_x.rows()->customContextMenuRequested(QPoint(10, 10));
        QVERIFY(!menu->isVisible());
        form().addLot();
        emit m_x.rows()->customContextMenuRequested(QPoint(10, 10));
        QTRY_VERIFY(menu->isVisible());
        // Closed again so that an open popup does not hold on to mouse and keyboard input in the
        // tests that follow.
        menu->hide();
    }

    // The expected value is what the host was last told: 1 to show the button, 0 to hide it, -1
    // for no word at all. Only source 17 together with a virtual client shows it.
    void focusedRowsFinanceSourceDecidesTheConsigneesButton_data()
    {
        QTest::addColumn<QVariant>("source"); // invalid: Null; "unset": never set
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<int>("shown");
        QTest::newRow("never set: left alone") << QVariant(QStringLiteral("unset")) << 1 << -1;
        QTest::newRow("Null: hidden") << QVariant() << 1 << 0;
        QTest::newRow("17 of a virtual client") << QVariant(QStringLiteral("17")) << 1 << 1;
        QTest::newRow("17 of a real client") << QVariant(QStringLiteral("17")) << 0 << 0;
        QTest::newRow("8") << QVariant(QStringLiteral("8")) << 1 << 0;
    }

    void focusedRowsFinanceSourceDecidesTheConsigneesButton()
    {
        QFETCH(QVariant, source);
        QFETCH(int, virtualClient);
        QFETCH(int, shown);
        m_x.host->session.iIsVirtualClient = virtualClient;
        m_x.make();
        const QModelIndex first = form().addLot();
        const QModelIndex second = form().addLot();
        // An invalid QVariant converts to an empty string, so the Null row passes this check and
        // is written as Null, while "unset" leaves the cell untouched.
        if (source.toString() != QLatin1String("unset"))
            form().setCell(second, kFinanceIdColumn, UniCell::of(source));
        focus(first);
        // Focusing the first lot may already have told the host something. Resetting to -1 makes
        // sure the value compared below comes from moving to the second lot.
        m_x.host->consigneesShown = -1;
        focus(second);
        QCOMPARE(m_x.host->consigneesShown, shown);
    }
};

HV_TEST_MAIN(TestUniFormRows)
#include "tst_uniformrows.moc"
