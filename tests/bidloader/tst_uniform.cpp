/*
 * Drives a TUniForm the way a user does and checks what it shows, stores and asks for. A typical
 * test sets session values, has the fixture m_x build a form from the template of a bid type, adds
 * lots, opens real cell editors and sends them keys and clicks. It then compares cell texts, the
 * state of the view and the requests recorded by the fake exchange. Message boxes are answered
 * from a script that has to be filled before the code that raises them runs. Session values go in
 * before the form is built where building reads them, and after a choice where the new stage would
 * bar that choice.
 */
#include "UniFormFixture.h"

#include "bidloader/entryform/UniEditorsCombo.h"
#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/UniPriceRules.h"
#include "bidloader/entryform/UniTemplateReader.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "support/MessageBoxScript.h"
#include "support/TestMain.h"

#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

using fakeexchange::RecordedCall;

// Qt Test pairs a slot X with the slot X_data by name: X_data fills a table and X runs once for
// each of its rows. A slot renamed without its partner loses its table.
class TestUniForm : public QObject {
    Q_OBJECT

private:
    // Shared by the whole class. Tests change its session and leave the changes in place, so they
    // count on setUp and tearDown for a fresh start.
    UniFormExchange m_x;

    // Dereferences the fixture's form without a check, so m_x.make() has to come first, and the
    // reference is dead once m_x.form is reset.
    TUniForm& form() { return *m_x.form; }
    QModelIndex at(const QModelIndex& row, const QString& column) const { return m_x.at(row, column); }

    // A lot whose goods name is chosen, so every other list may load.
    QModelIndex lotWithGoods()
    {
        // Needs a form already made and still in a stage that lets NAME_GOOD be edited; stage 32
        // does not.
        const QModelIndex lot = form().addLot();
        // This choice itself sends list requests. Tests that count the requests of a later choice
        // clear the recorded calls after this helper returns.
        m_x.choose(at(lot, "NAME_GOOD"), QStringLiteral("Пшеница продовольственная 3 класса"));
        return lot;
    }

    // A form on show with one lot whose cell in `column` has its editor open.
    struct OpenCell {
        // Callers unpack this struct as [lot, editor], so the order of the two fields is part of
        // its use.
        QModelIndex lot;
        QWidget* editor = nullptr;
    };
    // Builds the default form itself, so session values that building reads must be set before the
    // call. The editor is null when the cell takes none, which is why callers verify it first.
    OpenCell openOnNewLot(const QString& column)
    {
        m_x.make();
        const QModelIndex lot = form().addLot();
        return { lot, m_x.openEditor(at(lot, column)) };
    }

    // DataArr is a flat list with two strings per form column: the one at 2 * column is the
    // column's number, the one at 2 * column + 1 is the cell's text. Column 4 is therefore found
    // at 8 and 9. A call without DataArr gives an empty list, so check that the request exists
    // before indexing into it.
    QStringList dataArrOf(const RecordedCall& call) const
    {
        return call.params.value(QStringLiteral("DataArr")).toStringList();
    }

private slots:
    // Qt Test calls initTestCase once, before the first test, while init and cleanup run around
    // each data row. Two rows of one test therefore do not share a form.
    void initTestCase() { m_x.start(); }
    void init() { m_x.setUp(); }
    void cleanup() { m_x.tearDown(); }

    void buildsOneColumnPerTemplateRow()
    {
        // Called without an argument, make uses bid type 1, whose template has 150 rows.
        TUniForm& f = m_x.make();
        QCOMPARE(f.columnCount(), 150);
        QCOMPARE(f.records().size(), 150);
        const QAbstractItemModel* model = m_x.rows()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование товара"));
        // A field without a caption shows its field name in the header.
        QCOMPARE(
            model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("STAT_CODE_1")); // empty caption
        QVERIFY(m_x.rows()->isColumnHidden(1));
        QCOMPARE(m_x.rows()->header()->height(), 60);
        // sectionSize answers 0 for a hidden section as well as for one of zero width, so this
        // check does not tell the two apart.
        QCOMPARE(m_x.rows()->header()->sectionSize(f.columnIndex(u"NOTE_LABEL")), 0);
        QCOMPARE(m_x.rows()->header()->sectionSize(f.columnIndex(u"OTHER_EDITOR")),
            m_x.rows()->header()->defaultSectionSize());
        QVERIFY(!m_x.rows()->itemDelegateForColumn(f.columnIndex(u"OTHER_EDITOR"))); // kind 14
        // Names are matched without regard to case, and an unknown name gives -1 instead of an
        // error.
        QCOMPARE(f.columnIndex(u"check"), f.columnIndex(u"CHECK"));
        QCOMPARE(f.columnIndex(u"no such column"), -1);
        const TMyRecord& start = f.records().at(f.columnIndex(u"START_PRICE"));
        QCOMPARE(start.GetPrecision, QStringLiteral("2"));
        // Column numbers start at 1001: column 0 has 1001, column 4 has 1005. The same numbers
        // head the pairs of a list request's context.
        QCOMPARE(start.ColumnIndx, 1001 + f.columnIndex(u"START_PRICE"));
        // The text holds the one-based number of the LOT_VALUE column and an asterisk; with that
        // column at index 20 it would read "21*".
        QCOMPARE(start.CountWhenCollapsing, QStringLiteral("%1*").arg(f.columnIndex(u"LOT_VALUE") + 1));
        // FieldDeps is one-based too, and points at the column right after WOOD. With WOOD at
        // index 10 the value would be 12, which is index 11.
        QCOMPARE(f.records().at(f.columnIndex(u"MARKA")).FieldDeps, f.columnIndex(u"WOOD") + 2);
        QCOMPARE(m_x.rows()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(f.dictionaries().deliveryConditions(), QStringLiteral("Самовывоз со склада продавца"));
        QVERIFY(!f.dictionaries().analog().isValid()); // no analog row for bid type 1
    }

    void analogColumnFollowsSessionType_data()
    {
        QTest::addColumn<int>("bidType");
        QTest::addColumn<QVariant>("sessionType");
        QTest::addColumn<bool>("shown");
        QTest::newRow("analog, type 4") << 5 << QVariant(4) << true;
        QTest::newRow("analog, type 1") << 5 << QVariant(1) << false;
        // Differs from the row above in the bid type alone. Session type 1 hides the column when
        // the bid type has an analog row, and has no say when there is none.
        QTest::newRow("no analog: the template decides") << 1 << QVariant(1) << true;
    }

    void analogColumnFollowsSessionType()
    {
        QFETCH(int, bidType);
        QFETCH(QVariant, sessionType);
        QFETCH(bool, shown);
        // Nothing is called on the form after make, so the column is settled while the form is
        // built and the session type has to be in place by then.
        m_x.host->session.vTypeSession = sessionType;
        TUniForm& f = m_x.make(bidType);
        QCOMPARE(!m_x.rows()->isColumnHidden(f.columnIndex(u"IS_TRADE_ANALOGUES")), shown);
    }

    void buyerColumnsBelongToAddressDealsOfGroup5_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("bidType");
        QTest::addColumn<bool>("shown");
        // Both conditions are needed: each of the two rows below changes one of them and hides the
        // columns.
        QTest::newRow("stage 32, group 5") << 32 << 5 << true;
        QTest::newRow("stage 32, group 1") << 32 << 1 << false;
        QTest::newRow("stage 10, group 5") << 10 << 5 << false;
    }

    void buyerColumnsBelongToAddressDealsOfGroup5()
    {
        QFETCH(int, stage);
        QFETCH(int, bidType);
        QFETCH(bool, shown);
        m_x.host->session.id_session_stage = stage;
        TUniForm& f = m_x.make(bidType);
        // Called here directly, so the check covers this method's own decision. The bid type given
        // to make is what the rows call the group.
        f.SetFirmsBuyerColumn();
        // The three buyer columns are shown or hidden together.
        for (const char16_t* name : { u"FIRM_BUYER", u"CLIENT_BUYER", u"FIRM_BRANCH_BUYER" })
            QCOMPARE(!m_x.rows()->isColumnHidden(f.columnIndex(QStringView(name))), shown);
    }

    void refusesTemplatesItCannotUse_data()
    {
        QTest::addColumn<int>("bidType");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no CHECK") << 91 << "нет столбца \"CHECK\"";
        QTest::newRow("gap") << 92 << "с пропуском";
        // The number in the reason is the field number from the template, not a column index.
        QTest::newRow("duplicate number") << 93 << "номер поля 4 повторяется";
        QTest::newRow("master outside") << 96 << "несуществующего столбца 40";
        // An empty template has no reason of its own; it is refused for the missing CHECK column,
        // like template 91.
        QTest::newRow("empty") << 98 << "нет столбца \"CHECK\"";
    }

    void refusesTemplatesItCannotUse()
    {
        QFETCH(int, bidType);
        QFETCH(QString, reason);
        try {
            // Refusal is an exception from the constructor, so no half-built form is left to clean
            // up. The form is built here directly, not through the fixture, to catch the exception
            // in the test.
            TUniForm f(bidType, 0, 1, m_x.context());
            QFAIL("the template was accepted");
        } catch (const UniTemplateError& error) {
            // The exception carries its text as UTF-8 bytes, which have to be decoded before
            // Russian text can be compared.
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.startsWith(QStringLiteral("Шаблон заявки не может быть использован: ")),
                qPrintable(message));
            QVERIFY2(message.contains(reason), qPrintable(message));
        }
    }

    // Names are looked up without regard to case: a name given twice takes the first column of it,
    // and the log says so; the goods group stays usable.
    void aNameGivenTwiceTakesTheFirstColumn()
    {
        // The warning is logged while the form is being built, so it must be announced before
        // make. Qt Test fails the test if the announced message does not come. The numbers in the
        // text are one-based: fields 7 and 5 are columns 6 and 4.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("template field 7 \"Start_Price\" repeats the name of field 5 "
                                              "\"START_PRICE\"; the first is used")));
        TUniForm& f = m_x.make(97);
        QCOMPARE(f.columnCount(), 7);
        QCOMPARE(f.columnIndex(u"START_PRICE"), 4);
        QCOMPARE(f.columnIndex(u"start_price"), 4);
        const QModelIndex lot = f.addLot();
        QWidget* editor = m_x.openEditor(at(lot, "START_PRICE"));
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("15"));
        // Moving to another cell is what posts the typed text. The next line polls for the result
        // instead of expecting it at once.
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        QTRY_COMPARE(m_x.text(lot, "START_PRICE"), QStringLiteral("15"));
        // Column 6 is the second field of that name. It was not written, so edits by name go to
        // column 4 alone.
        QVERIFY(f.cell(lot, 6).isUnset());
    }

    void refusalReachesTheUserAsAMessage()
    {
        testsupport::MessageBoxScript boxes;
        // The answer is queued before the guarded call, because the box is raised inside it.
        boxes.answer(platform::MsgResult::Ok);
        // runGuarded turns the exception that leaves the form's constructor into a message box, so
        // the test goes on after this line.
        runGuarded([&] { TUniForm f(91, 0, 1, m_x.context()); });
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("Шаблон заявки не может быть использован")));
        QCOMPARE(boxes.shown().first().icon, platform::MsgIcon::Error);
    }

    void tabMovesToTheNextShownCell()
    {
        TUniForm& f = m_x.make();
        const QModelIndex first = f.addLot();
        const QModelIndex second = f.addLot();
        m_x.rows()->setCurrentIndex(at(first, "NAME_GOOD"));
        m_x.rows()->setFocus();
        QTest::keyClick(m_x.rows(), Qt::Key_Tab);
        QCOMPARE(m_x.rows()->currentIndex(), at(first, "WOOD")); // its code column is hidden
        QTest::keyClick(m_x.rows(), Qt::Key_Backtab);
        QCOMPARE(m_x.rows()->currentIndex(), at(first, "NAME_GOOD"));
        // Searches backwards for the last column in sight: with 148 and 149 hidden it would stop
        // at 147. NAME_GOOD has just been the current cell, so a shown column exists and the loop
        // ends.
        int lastShown = f.columnCount() - 1;
        while (m_x.rows()->isColumnHidden(lastShown))
            --lastShown;
        m_x.rows()->setCurrentIndex(first.siblingAtColumn(lastShown));
        QTest::keyClick(m_x.rows(), Qt::Key_Tab);
        // Tab on the last shown cell of a lot goes on to the first column of the next lot.
        QCOMPARE(m_x.rows()->currentIndex(), second.siblingAtColumn(0));
    }

    void shortTemplateWorksWithoutItsFixedColumns()
    {
        TUniForm& f = m_x.make(94);
        QCOMPARE(f.columnCount(), 7);
        const QModelIndex lot = f.addLot();
        f.dictionaries().LoadComboFinanceFirmCargo(); // no finance column: no request
        // 58 is the index of the finance source column in the full template. This template has
        // seven columns, so the request must be dropped and not sent for a column that is absent.
        QVERIFY(m_x.listRequests(58).isEmpty());
        f.dictionaries().ClearDependants(f.columnCount() - 1, lot); // the column after the last is absent
        // Writing to a column the form does not have does nothing, and reading it gives an unset
        // cell. Code that looks up a missing column may therefore go on without a check.
        f.setCell(lot, 200, UniCell::of(QStringLiteral("x")));
        QVERIFY(f.cell(lot, 200).isUnset());
    }

    void hiddenCheckColumnAllowsOneRowAtATime()
    {
        m_x.make(99);
        // The default template gives ExtendedSelection in the same view, as
        // buildsOneColumnPerTemplateRow checks.
        QCOMPARE(m_x.rows()->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void invalidMaskGivesPlainEditor()
    {
        TUniForm& f = m_x.make(95);
        const QModelIndex lot = f.addLot();
        auto* edit = qobject_cast<QLineEdit*>(m_x.openEditor(lot.siblingAtColumn(6)));
        QVERIFY(edit);
        // A mask that cannot be used costs the cell its validator, not its editor: the cell stays
        // editable and takes any text.
        QVERIFY(!edit->validator());
    }

    void cellsKeepNeverSetNullAndValueApart()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        // A cell has three states: unset until the first write, Null once it was written as empty,
        // and a value. The tests lean on the difference to tell a cleared cell from an untouched
        // one.
        QVERIFY(f.cell(lot, u"ID_FINANCE").isUnset());
        f.setCell(lot, u"ID_FINANCE", UniCell::null());
        QVERIFY(f.cell(lot, u"ID_FINANCE").isNull());
        // focusedCell turns a Null cell into an invalid QVariant. No cell is made current in this
        // test, so it also shows that a lot just added is the one focusedCell reads.
        QVERIFY(!f.focusedCell(f.columnIndex(u"ID_FINANCE")).isValid());
        f.setCell(lot, u"ID_FINANCE", UniCell::of(QStringLiteral("17")));
        QCOMPARE(f.focusedCell(f.columnIndex(u"ID_FINANCE")).toString(), QStringLiteral("17"));
        // A new lot takes its id_good from iNodeCounter, which then moves on. With the counter now
        // at 8, the last lot added has "7".
        QCOMPARE(f.cell(lot, u"id_good").text(), QString::number(iNodeCounter - 1));
    }

    // What the editors post reaches the form's rules as the model's signals; the program's own
    // writes are no edits.
    void modelReportsWhatEditorsPost()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        LotRowsModel& rows = *f.model();
        const QModelIndex cell = at(lot, "FIELD_005");
        const QModelIndex next = cell.siblingAtColumn(cell.column() + 1);
        // The spies are attached before the first write, since a spy counts only the signals sent
        // after it was made.
        QSignalSpy posted(&rows, &LotRowsModel::editPosted);
        QSignalSpy chosen(&rows, &LotRowsModel::choicePosted);
        // ChoiceRole takes a pair, the name and its code, and writes two cells in one call.
        // Choosing is reported by choicePosted and not by editPosted, as the counts below show.
        QVERIFY(rows.setData(
            cell, QVariantList { QStringLiteral("Name"), QVariant() }, LotRowsModel::ChoiceRole));
        QCOMPARE(m_x.text(lot, "FIELD_005"), QStringLiteral("Name"));
        QVERIFY(rows.cell(next).isNull()); // the code goes into the next column, Null when invalid
        QCOMPARE(chosen.count(), 1);
        // EditEndedRole reports the end of an edit without storing anything, so the value passed
        // with it is ignored. This is the first editPosted of the test.
        QVERIFY(rows.setData(cell, QVariant(), LotRowsModel::EditEndedRole));
        QCOMPARE(posted.count(), 1);
        QCOMPARE(m_x.text(lot, "FIELD_005"), QStringLiteral("Name")); // nothing written
        // CellRole hands out the whole UniCell, so a reader of the model can still tell unset,
        // Null and value apart.
        QCOMPARE(cell.data(LotRowsModel::CellRole).value<UniCell>(), UniCell::of(QStringLiteral("Name")));
        // An invalid value posted under EditRole stores Null, not unset, and counts as an edit.
        QVERIFY(rows.setData(cell, QVariant(), Qt::EditRole));
        QVERIFY(f.cell(lot, u"FIELD_005").isNull());
        QCOMPARE(posted.count(), 2);
        // setCell changes the cell without editPosted. Rules that write cells through it therefore
        // do not set off the rules that follow an edit.
        f.setCell(lot, u"FIELD_005", UniCell::of(QStringLiteral("x")));
        QCOMPARE(posted.count(), 2);
    }

    void editorsEditTheirCells_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("text") << "FIELD_005"
                              << "Lot 7"
                              << "Lot 7";
        QTest::newRow("mask accepts") << "CONTRACT_NUMBER"
                                      << "1234/26"
                                      << "1234/26";
        // The mask works on each key as it is typed: "1" and "2" pass, "a" and "b" are dropped,
        // and the text before them stays.
        QTest::newRow("mask refuses letters") << "CONTRACT_NUMBER"
                                              << "12ab"
                                              << "12";
        QTest::newRow("memo") << "ADD_INFORMATION"
                              << "Line"
                              << "Line";
        // The third decimal is refused as it is typed, not rounded on posting: rounding 1234,567
        // would give 1234,57.
        QTest::newRow("currency 2 takes two decimals") << "START_PRICE"
                                                       << "1234,567"
                                                       << "1234,56";
        // The same rule with four decimals: of 2,123456 the keys after 2,1234 are dropped.
        QTest::newRow("currency 4 keeps four") << "CURRENCY_RATE"
                                               << "2,123456"
                                               << "2,1234";
        QTest::newRow("volume") << "LOT_VALUE"
                                << "15,5"
                                << "15,5";
        // A refused letter is skipped and typing goes on, so "1x2" leaves "12".
        QTest::newRow("currency refuses letters") << "START_PRICE"
                                                  << "1x2"
                                                  << "12";
    }

    void editorsEditTheirCells()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const auto [lot, editor] = openOnNewLot(column);
        QVERIFY(editor);
        // Return starts a new line in a QPlainTextEdit, so the memo cannot be closed with it as
        // the one-line editors are.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(editor)) {
            QTest::keyClicks(memo, typed);
            m_x.rows()->setCurrentIndex(at(lot, "CHECK")); // leaving the cell posts it
        } else {
            QTest::keyClicks(editor, typed);
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // indexWidget also returns an editor opened by a delegate, so null here means that the
        // editor has closed.
        QTRY_VERIFY(!m_x.rows()->indexWidget(at(lot, column)));
        QCOMPARE(m_x.text(lot, column), kept);
    }

    void memoTakesAtMost3900Characters()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        auto* memo = qobject_cast<QPlainTextEdit*>(m_x.openEditor(at(lot, "ADD_INFORMATION")));
        QVERIFY(memo);
        // The text is inserted in one piece, as a paste would be, and is cut to the limit instead
        // of being refused. The limit counts characters, not bytes; this letter takes two bytes in
        // UTF-8.
        memo->insertPlainText(QString(4000, QChar(0x044F)));
        QCOMPARE(memo->toPlainText().size(), 3900);
    }

    // A form may close while an editor is still open with typed text not yet posted: the editor's
    // commit must neither reach the closing form nor start the rules that follow an edit.
    void closingWithAnOpenEditor_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("text") << "FIELD_005"
                              << "Lot 7";
        QTest::newRow("memo") << "ADD_INFORMATION"
                              << "Line";
        // Chosen because a posted price sets off a calculation that writes other cells, which must
        // not run on a form being destroyed.
        QTest::newRow("price, which derived prices follow") << "START_PRICE"
                                                            << "12,5";
        // Nothing is typed in this row. The test closes the form while the drop-down list is in
        // sight.
        QTest::newRow("goods list open") << "NAME_GOOD" << QString();
    }

    void closingWithAnOpenEditor()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        const auto [lot, editor] = openOnNewLot(column);
        QVERIFY(editor);
        // The list drops down by itself after the editor opens, so the test waits until it is
        // really shown before closing the form.
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            QTRY_VERIFY(combo->view()->isVisible());
        else
            QTest::keyClicks(editor, typed);
        QVERIFY(form().cell(lot, column).isUnset()); // nothing posted yet
        // A QPointer turns null when its object is destroyed, so the two checks after the reset
        // prove that the editor and the model went with the form.
        const QPointer<QWidget> openEditor(editor);
        const QPointer<LotRowsModel> rows(form().model());
        // Counted after the editor opened, because opening it may already have sent a request.
        // Just the requests caused by closing would change the number.
        const qsizetype requests = m_x.fake->calls().entries().size();
        m_x.form.reset();
        QVERIFY(!openEditor);
        QVERIFY(!rows);
        QCoreApplication::processEvents(); // what an editor would have left for the event loop
        QCOMPARE(m_x.fake->calls().entries().size(), requests);
    }

    void dateEditorClearsAndSetsToday()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        const QModelIndex cell = at(lot, "DATE_DELIVERY_END");
        QWidget* editor = m_x.openEditor(cell);
        QVERIFY(editor);
        // The button sets the date in the editor; the cell gets it when the next line leaves the
        // cell.
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("TodayButton")), Qt::LeftButton);
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        // The cell holds a real date. The dd.MM.yyyy text checked next is its shown form.
        QTRY_COMPARE(f.cell(lot, u"DATE_DELIVERY_END").value().toDate(), QDate::currentDate());
        QCOMPARE(
            m_x.text(lot, "DATE_DELIVERY_END"), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        editor = m_x.openEditor(cell);
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("ClearButton")), Qt::LeftButton);
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        // Clearing stores Null, so the cell does not go back to unset.
        QTRY_VERIFY(f.cell(lot, u"DATE_DELIVERY_END").isNull());
    }

    // A date cell holds a date, or text as a stored lot brings it; opening its editor and leaving it
    // untouched changes nothing.
    void lookingAtADateChangesNothing_data()
    {
        QTest::addColumn<QVariant>("held");
        QTest::newRow("date") << QVariant(QDate(2027, 3, 15));
        QTest::newRow("text") << QVariant(QStringLiteral("15.03.2027"));
        // The strictest row: a date written back by the editor would lose the time and turn the
        // text into a QDate.
        QTest::newRow("text with a time") << QVariant(QStringLiteral("15.03.2027 00:00:00"));
    }

    void lookingAtADateChangesNothing()
    {
        QFETCH(QVariant, held);
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        f.setCell(lot, u"DATE_DELIVERY_END", UniCell::of(held));
        QWidget* editor = m_x.openEditor(at(lot, "DATE_DELIVERY_END"));
        QVERIFY(editor);
        // The editor reads all three held forms as the same day, so an unread text cannot pass as
        // an untouched one.
        QCOMPARE(editor->findChild<QDateEdit*>(QStringLiteral("DateEdit"))->date(), QDate(2027, 3, 15));
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        QTRY_VERIFY(!m_x.rows()->indexWidget(at(lot, "DATE_DELIVERY_END")));
        // Compares the cells and not their shown texts, which could look alike after the stored
        // type had changed.
        QCOMPARE(f.cell(lot, u"DATE_DELIVERY_END"), UniCell::of(held));
    }

    void checkBoxTogglesInPlace()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        const QModelIndex cell = at(lot, "BASE_GOOD");
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked)); // empty shows unchecked
        // The cell has to be inside the viewport first, since the click is sent to a point of the
        // viewport.
        m_x.rows()->scrollTo(cell);
        const QRect rect = m_x.rows()->visualRect(cell);
        QStyleOptionViewItem option;
        option.initFrom(m_x.rows());
        option.rect = rect;
        // The style is told that the cell has a check box before it is asked where the box lies.
        // The click must land on the box itself, so the rectangle of the whole cell is not enough.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = m_x.rows()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option);
        QTest::mouseClick(m_x.rows()->viewport(), Qt::LeftButton, {}, box.center());
        // The cell was unset, shown as unchecked, and the first click stores true.
        QTRY_VERIFY(f.cell(lot, u"BASE_GOOD").hasValue());
        QCOMPARE(f.cell(lot, u"BASE_GOOD").value().toBool(), true);
        QVERIFY(!m_x.openEditor(at(lot, "NOTE_LABEL"))); // a label has no editor
    }

    // In the address-deal stage the user changes only what an answer names; outside it the stage rule
    // refuses nothing. A check box is a cell like any other.
    void addressDealStageLimitsEditing_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("onLot");
        QTest::addColumn<bool>("onPosition");
        const QStringList answered = { "delivery_period", "usl_opl", "START_PRICE", "PLACE_DESTINATION",
            "FIRM_BUYER", "CLIENT_BUYER", "FIRM_BRANCH_BUYER", "ADD_INFORMATION" };
        for (const QString& column : answered) {
            // These three of the answered columns can also be changed on a position. The rest
            // belong to the lot, so START_PRICE gives true and true, while delivery_period gives
            // true and false.
            const bool lotLevel = column != QLatin1String("PLACE_DESTINATION")
                && column != QLatin1String("ADD_INFORMATION") && column != QLatin1String("START_PRICE");
            QTest::addRow("stage 32, %s", qPrintable(column)) << 32 << column << true << !lotLevel;
        }
        QTest::newRow("stage 32, volume") << 32 << "LOT_VALUE" << true << false;
        // Cells that an answer does not name, closed in stage 32 on lots and positions alike.
        // CHECK and BASE_GOOD are here because check boxes obey the same rule.
        for (const char* column : { "NAME_GOOD", "SORT", "DELIVERY_CONDITION", "ADD_DELIVERY_COND",
                 "CURRENCY_RATE", "CHECK", "BASE_GOOD" })
            QTest::addRow("stage 32, %s", column) << 32 << column << false << false;
        QTest::newRow("other stage, volume") << 0 << "LOT_VALUE" << true << true;
        QTest::newRow("other stage, sort") << 0 << "SORT" << true << true;
        QTest::newRow("other stage, check") << 0 << "CHECK" << true << true;
    }

    void addressDealStageLimitsEditing()
    {
        QFETCH(int, stage);
        QFETCH(QString, column);
        QFETCH(bool, onLot);
        QFETCH(bool, onPosition);
        m_x.host->session.id_session_stage = stage;
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        const QModelIndex position = f.addPosition(lot);
        // An open text cell carries ItemIsEditable and an open check box ItemIsUserCheckable.
        // Either one counts, otherwise the check box columns would look closed in each stage.
        const auto editable = [&](const QModelIndex& row) {
            return (f.model()->flags(at(row, column)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) != 0;
        };
        QCOMPARE(editable(lot), onLot);
        QCOMPARE(editable(position), onPosition);
        // The editor opens only where the rules allow.
        QCOMPARE(m_x.openEditor(at(lot, column)) != nullptr,
            onLot && column != QLatin1String("CHECK") && column != QLatin1String("BASE_GOOD"));
        // Escape closes the editor without posting, so the row leaves no open editor to the
        // fixture's clean-up.
        if (m_x.rows()->indexWidget(at(lot, column)))
            QTest::keyClick(m_x.rows()->indexWidget(at(lot, column)), Qt::Key_Escape);
    }

    // The delivery period, and a base good's volume in address deals, drop their frames down.
    void popupKindsDropTheirFramesDown_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("frame");
        QTest::newRow("delivery period") << "delivery_period"
                                         << "uslPost";
        QTest::newRow("payment terms") << "usl_opl"
                                       << "uslOpl";
        QTest::newRow("volume of a base good") << "LOT_VALUE"
                                               << "addrVol";
    }

    void popupKindsDropTheirFramesDown()
    {
        QFETCH(QString, column);
        QFETCH(QString, frame);
        // The volume drops its frame down in address deals alone, so the stage is set for the
        // whole table.
        m_x.host->session.id_session_stage = 32;
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        // Needed by the LOT_VALUE row, where the good must be a base good.
        f.setCell(lot, u"BASE_GOOD", UniCell::of(true));
        auto* edit = qobject_cast<FramePopupEditor*>(m_x.openEditor(at(lot, column)));
        QVERIFY(edit);
        QTRY_VERIFY(edit->popup()->isVisible());
        // Both searches must end at one widget: the popup shows the frame that belongs to the
        // form, not a copy made for the cell.
        QCOMPARE(edit->popup()->findChild<QWidget*>(frame), f.findChild<QWidget*>(frame));
        // Escape on the frame ends the editing of the cell too, not just the popup.
        QTest::keyClick(edit->popup(), Qt::Key_Escape);
        QTRY_VERIFY(!m_x.rows()->indexWidget(at(lot, column)));
    }

    void rowIndicatorAndCounterFollowTheLots()
    {
        TUniForm& f = m_x.make();
        QCOMPARE(m_x.host->shownCount, 0);
        const QModelIndex first = f.addLot();
        f.addLot();
        QCOMPARE(m_x.host->shownCount, 2);
        f.setCell(first, u"num_lot", UniCell::of(QStringLiteral("100501")));
        // The indicator shows the lot's place in the list, "1" for row 0, and not the 100501
        // stored in num_lot. Having a num_lot is what makes numbered true.
        QCOMPARE(f.lotIndicator(0).text, QStringLiteral("1"));
        QVERIFY(f.lotIndicator(0).numbered);
        QVERIFY(!f.lotIndicator(1).numbered);
        // The lot is removed through the model directly, so the counter has to follow the model
        // and not the form's own methods.
        f.model()->removeRows(0, 1);
        QCOMPARE(m_x.host->shownCount, 1);
    }

    void goodsListIsAskedWithTheRowAsContext()
    {
        TUniForm& f = m_x.make(1);
        const QModelIndex lot = lotWithGoods();
        // List requests are filed under their column index, and NAME_GOOD is column 0. Exactly one
        // request means that opening the list and choosing from it ask once.
        const QList<RecordedCall> goods = m_x.listRequests(0);
        QCOMPARE(goods.size(), 1);
        const QVariantMap& p = goods.first().params;
        QCOMPARE(p.value("iBidType").toInt(), 1);
        QCOMPARE(p.value("iStartId").toInt(), 1);
        QCOMPARE(p.value("sParam").toString(), QStringLiteral("71"));
        // 300 is 150 columns with two strings each, the same as the size of the context below.
        QCOMPARE(p.value("iGoodSize").toInt(), 300);
        const QStringList context = dataArrOf(goods.first());
        QCOMPARE(context.size(), 300);
        // The first string of a pair is the column number, 1001 plus the index; the second is the
        // text the row holds in that column.
        QCOMPARE(
            context.at(2 * f.columnIndex(u"id_trader")), QString::number(1001 + f.columnIndex(u"id_trader")));
        QCOMPARE(context.at(2 * f.columnIndex(u"id_trader") + 1), QStringLiteral("77"));
        QCOMPARE(m_x.text(lot, "NAME_GOOD"), QStringLiteral("Пшеница продовольственная 3 класса"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_1"), QStringLiteral("101"));
        // The single-entry unit list fills name and code without being opened.
        QCOMPARE(m_x.text(lot, "NAME_ED_IZM"), QStringLiteral("тонна"));
        // The code stands beside the name, and both were written though the user touched nothing
        // but the goods name.
        QCOMPARE(m_x.text(lot, "STAT_CODE_12"), QStringLiteral("168"));
        QCOMPARE(m_x.text(lot, "PRECISION"), QStringLiteral("2"));
        // The classification code with a single entry: the part before "-" and its code.
        QCOMPARE(m_x.text(lot, "ID_OKRB"), QString());
    }

    void noListBeforeTheGoodsName()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        // WOOD depends on the goods name. Without one the list is empty and the exchange is not
        // asked at all.
        QCOMPARE(m_x.offered(at(lot, "WOOD")), QStringList());
        QVERIFY(m_x.listRequests(f.columnIndex(u"WOOD")).isEmpty());
        // With the goods group at -1 even the goods list is refused: the user gets the message and
        // no request leaves.
        m_x.host->session.goodsGroupCode = -1;
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        f.dictionaries().GetNsiData1(0);
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Ошибка при выборе товарной группы!") });
        QVERIFY(m_x.listRequests(0).isEmpty());
    }

    void choiceClearsDependantsDeepestFirstWithTheirCodes()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        m_x.choose(at(lot, "WOOD"), QStringLiteral("Круглый лес"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_3"), QStringLiteral("302"));
        m_x.choose(at(lot, "MARKA"), QStringLiteral("Марка Б"));
        m_x.choose(at(lot, "THICKNESS"), QStringLiteral("50 мм"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_10"), QStringLiteral("322"));
        // The choices above sent requests of their own. From here on the record holds just what
        // the next choice causes.
        m_x.fake->calls().clear();

        m_x.choose(at(lot, "WOOD"), QStringLiteral("Пиломатериалы"));

        // THICKNESS hangs on MARKA, which hangs on WOOD, so a new WOOD has to reach two levels
        // down. Name and code are both written as Null; a code left behind would belong to a good
        // no longer chosen.
        QVERIFY(f.cell(lot, u"THICKNESS").isNull());
        QVERIFY(f.cell(lot, u"STAT_CODE_10").isNull());
        // The reload of the dependent list saw the new choice and a list of one fills it.
        const QList<RecordedCall> marka = m_x.listRequests(f.columnIndex(u"MARKA"));
        QCOMPARE(marka.size(), 1);
        // MARKA is filled again by the time the choice returns, so its cell can no longer show
        // that it was cleared. The context sent with the reload can.
        const QStringList context = dataArrOf(marka.first());
        QCOMPARE(context.at(2 * f.columnIndex(u"WOOD") + 1), QStringLiteral("Пиломатериалы"));
        QCOMPARE(context.at(2 * f.columnIndex(u"MARKA") + 1), QString()); // cleared before the reload
        QCOMPARE(context.at(2 * f.columnIndex(u"STAT_CODE_4") + 1), QString());
        QCOMPARE(m_x.text(lot, "MARKA"), QStringLiteral("Доска обрезная"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_4"), QStringLiteral("311"));
        QVERIFY(m_x.listRequests(f.columnIndex(u"SIZE_GOOD")).isEmpty()); // only visible position 3
    }

    void sizeReloadsVisiblePositionsSixAndSeven()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        m_x.fake->calls().clear();
        m_x.choose(at(lot, "SIZE_GOOD"), QStringLiteral("Крупный"));
        // A choice reloads the lists that depend on it at once, before the user opens them.
        QCOMPARE(m_x.listRequests(f.columnIndex(u"SORT")).size(), 1);
        QCOMPARE(m_x.listRequests(f.columnIndex(u"CODE_TNVED")).size(), 1);
        QVERIFY(m_x.listRequests(f.columnIndex(u"MARKA")).isEmpty());
        // SORT has one entry, which is written with its code, while CODE_TNVED below has two and
        // waits for the user.
        QCOMPARE(m_x.text(lot, "SORT"), QStringLiteral("Высший"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_7"), QStringLiteral("341"));
        QCOMPARE(m_x.text(lot, "CODE_TNVED"), QString()); // two entries: nothing filled
    }

    void additionalConditionTakesTypedTextOnlyOutsideTheList_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<bool>("typedText");
        QTest::addColumn<QStringList>("offered");
        const QStringList both { "Самовывоз со склада продавца", "Доставка транспортом продавца" };
        QTest::newRow("listed condition") << 0 << "Самовывоз со склада продавца" << false << both;
        // Typed text is accepted for this condition although its list has an entry; the listed
        // condition above offers two and accepts none.
        QTest::newRow("other condition")
            << 0 << "Доставка транспортом продавца" << true << QStringList { "До склада покупателя" };
        QTest::newRow("stage 32") << 32 << "Доставка транспортом продавца" << false << QStringList {};
    }

    void additionalConditionTakesTypedTextOnlyOutsideTheList()
    {
        QFETCH(int, stage);
        QFETCH(QString, condition);
        QFETCH(bool, typedText);
        QFETCH(QStringList, offered);
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        // Chosen while the stage is still 0, since stage 32 would not open this cell. The rules
        // look at the session when an editor is opened, so setting the stage afterwards still
        // counts.
        m_x.choose(at(lot, "DELIVERY_CONDITION"), condition);
        // A lot taken into an address deal keeps its conditions: the list does not open.
        m_x.host->session.id_session_stage = stage;
        if (stage == 32) {
            QVERIFY(!m_x.openEditor(at(lot, "ADD_DELIVERY_COND")));
            return;
        }
        const int column = f.columnIndex(u"ADD_DELIVERY_COND");
        QCOMPARE(m_x.offered(at(lot, "ADD_DELIVERY_COND")), offered);
        QCOMPARE(f.rules().acceptsTypedText(column), typedText);
        // The last request is the one sent for the list just offered, and it must carry the
        // condition chosen above.
        QCOMPARE(dataArrOf(m_x.listRequests(column).last()).at(2 * f.columnIndex(u"DELIVERY_CONDITION") + 1),
            condition);
    }

    void countriesFollowTheDirection_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QStringList>("countries");
        QTest::newRow("sale") << "продажа" << QStringList { "Беларусь", "Российская Федерация", "112" };
        QTest::newRow("purchase") << "покупка" << QStringList { "Страна не указана", "Беларусь" };
        QTest::newRow("none") << "" << QStringList {};
    }

    void countriesFollowTheDirection()
    {
        QFETCH(QString, direction);
        QFETCH(QStringList, countries);
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        // setCell starts no edit rules, so the country list has to read the direction when it is
        // opened. A Null direction offers no country.
        f.setCell(lot, u"ID_NAPRAV", direction.isEmpty() ? UniCell::null() : UniCell::of(direction));
        QCOMPARE(m_x.offered(at(lot, "ID_COUNTRY")), countries);
    }

    void countryWritesTheCodeOfTheChosenName()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        // Without a direction the country list would be empty and there would be nothing to
        // choose.
        f.setCell(lot, u"ID_NAPRAV", UniCell::of(QStringLiteral("продажа")));
        // The name "112" equals a code of another entry; its own code is written.
        m_x.choose(at(lot, "ID_COUNTRY"), QStringLiteral("112"));
        QCOMPARE(m_x.text(lot, "ID_COUNTRY"), QStringLiteral("112"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_22"), QStringLiteral("931"));
    }

    void precisionFollowsTheCurrency_data()
    {
        QTest::addColumn<int>("bidType");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("precision");
        QTest::newRow("BYR") << 1 << "BYR"
                             << "0";
        QTest::newRow("USD") << 1 << "USD"
                             << "2";
        // Bid type 9 gets no precisions from the exchange, and the precision falls back to 2.
        QTest::newRow("empty list") << 9 << "USD"
                                    << "2";
    }

    void precisionFollowsTheCurrency()
    {
        QFETCH(int, bidType);
        QFETCH(QString, currency);
        QFETCH(QString, precision);
        TUniForm& f = m_x.make(bidType);
        const QModelIndex lot = lotWithGoods();
        // One choice of currency fills both PRECISION and PRECISION_CODE with the same text.
        m_x.choose(at(lot, "VAL_NAME_ENG"), currency);
        QCOMPARE(m_x.text(lot, "PRECISION"), precision);
        QCOMPARE(m_x.text(lot, "PRECISION_CODE"), precision);
        // The look-up is finished when the choice returns; a flag left on would mean that the
        // precision is still awaited.
        QVERIFY(!f.dictionaries().precisionLookUpPending());
    }

    void financeSourceDecidesTheConsigneesButton_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<int>("shown");
        QTest::newRow("17, virtual client") << "Целевое" << 1 << 1;
        // Source 17 alone is not enough: the consignees button also needs a virtual client. The
        // next row has the virtual client and a different source.
        QTest::newRow("17, real client") << "Целевое" << 0 << 0;
        QTest::newRow("8") << "Государственная закупка" << 1 << 0;
    }

    void financeSourceDecidesTheConsigneesButton()
    {
        QFETCH(QString, source);
        QFETCH(int, virtualClient);
        QFETCH(int, shown);
        m_x.host->session.iIsVirtualClient = virtualClient;
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        // This column is reached by its index in the full template, 58, so inserting a template
        // row before it would break the test.
        m_x.choose(lot.siblingAtColumn(58), source);
        QCOMPARE(m_x.host->consigneesShown, shown);
        QCOMPARE(f.dictionaries().financeSources().size(), 6);
        QCOMPARE(m_x.dataMod->cdsFinance->recordCount(), 2); // 17 is never offered
    }

    void checkComboJoinsNamesAndCodes_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("setPlaces");
        QTest::addColumn<QStringList>("offered");
        // A set of places outside stage 32 narrows nothing: "2" still leaves the three names on
        // offer.
        QTest::newRow("any stage") << 0 << "2" << QStringList { "Минск", "Гомель", "Брест" };
        // The codes are read with the blank after the comma, and their order does not matter: "3,
        // 1" offers Минск before Брест, as the full list does.
        QTest::newRow("stage 32 narrows") << 32 << "3, 1" << QStringList { "Минск", "Брест" };
        QTest::newRow("stage 32, none set") << 32 << "" << QStringList { "Минск", "Гомель", "Брест" };
    }

    void checkComboJoinsNamesAndCodes()
    {
        QFETCH(int, stage);
        QFETCH(QString, setPlaces);
        QFETCH(QStringList, offered);
        TUniForm& f = m_x.make();
        const QModelIndex lot = lotWithGoods();
        // Set after the goods were chosen, because stage 32 closes NAME_GOOD.
        m_x.host->session.id_session_stage = stage;
        f.setCell(lot, u"SET_PLACE_DEST", UniCell::of(setPlaces));
        const QModelIndex cell = at(lot, "PLACE_DESTINATION");
        auto* combo = qobject_cast<CheckComboBox*>(m_x.openEditor(cell));
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        QCOMPARE(items, offered); // the entry with a code that is no number is left out
        for (const QString& name : { QStringLiteral("Минск"), QStringLiteral("Брест") }) {
            // The view gives the rectangle in viewport coordinates, so the click goes to the
            // viewport and not to the view.
            const QRect rect = combo->view()->visualRect(combo->model()->index(combo->findText(name), 0));
            QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, rect.center());
        }
        // In this list Escape keeps the checked entries: closing posts them, as the cell texts
        // below show.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!m_x.rows()->indexWidget(cell));
        // Names are joined with a semicolon and codes with a comma, both in the order of the list.
        QCOMPARE(m_x.text(lot, "PLACE_DESTINATION"), QStringLiteral("Минск;Брест"));
        QCOMPARE(m_x.text(lot, "STAT_CODE_25"), QStringLiteral("1,3"));
        // Opening it again checks the names of the cell; the column's length bounds the names.
        combo = qobject_cast<CheckComboBox*>(m_x.openEditor(cell));
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(combo->checkedText(), QStringLiteral("Минск;Брест"));
        // Гомель is missing in the row that narrows the list, so the click is made only where the
        // entry exists.
        if (combo->findText(QStringLiteral("Гомель")) >= 0) {
            const QRect rect = combo->view()->visualRect(
                combo->model()->index(combo->findText(QStringLiteral("Гомель")), 0));
            QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, rect.center());
            // The click is refused and the earlier marks stay. The two names take 11 characters
            // and the three would take 18, so the column's length lies between.
            QCOMPARE(combo->checkedText(), QStringLiteral("Минск;Брест"));
        }
        QTest::keyClick(combo->view(), Qt::Key_Escape);
    }

    void classificationCodeKeepsThePartBeforeTheDash_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("code");
        QTest::newRow("with dash") << "01.11 - Пшеница"
                                   << "01.11";
        // Without a dash the result is empty, not the whole entry. With one, the blank before the
        // dash is dropped as well.
        QTest::newRow("without dash") << "Прочие зерновые культуры"
                                      << "";
    }

    void classificationCodeKeepsThePartBeforeTheDash()
    {
        QFETCH(QString, entry);
        QFETCH(QString, code);
        // A static function that works on the text alone, so no form is built here.
        QCOMPARE(EntryDictionaries::setPureOkrb(entry), code);
    }

    void pricesFollowTheirInputs_data()
    {
        QTest::addColumn<QVariant>("precision");
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<QVariant>("volume");
        QTest::addColumn<QVariant>("vat");
        QTest::addColumn<QVariant>("percent");
        QTest::addColumn<bool>("type12");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("without");
        QTest::addColumn<QString>("sumNds");
        QTest::addColumn<QString>("with");
        const QVariant null;
        // Step: 0,5 percent of 1234,567 is 6,172835, kept as 6,17. Without VAT: 1234,567 * 3 =
        // 3703,701, kept as 3703,7 with no closing zero. VAT: 20 percent of that is 740,74, and
        // the two add up to 4444,44.
        QTest::newRow("vat 20") << QVariant("2") << QVariant("1234,567") << QVariant("3") << QVariant("20")
                                << QVariant(0.5) << false << "6,17"
                                << "3703,7"
                                << "740,74"
                                << "4444,44";
        // 0,01 percent of 10 is 0,001, which two decimals would show as zero, so the step is
        // raised to the smallest amount, 0,01. With no VAT rate the VAT cell stays empty and both
        // totals are 10.
        QTest::newRow("precision null counts 2")
            << null << QVariant("10") << QVariant("1") << null << QVariant(0.01) << false << "0,01"
            << "10"
            << ""
            << "10";
        // The product is rounded, not the price: 10,4 * 2 = 20,8 gives 21, while rounding 10,4
        // first would give 20. The step, 0,052, is raised to 1, the smallest amount at precision
        // 0.
        QTest::newRow("precision 0, tiny step")
            << QVariant("0") << QVariant("10,4") << QVariant("2") << null << QVariant(0.5) << false << "1"
            << "21"
            << ""
            << "21";
        // The step would be 0,5 in another session type. The totals are empty for a different
        // reason: there is no volume.
        QTest::newRow("type 12: no step")
            << QVariant("2") << QVariant("100") << null << null << QVariant(0.5) << true << ""
            << ""
            << ""
            << "";
        QTest::newRow("no start price")
            << QVariant("2") << null << QVariant("3") << null << QVariant(0.5) << false << ""
            << ""
            << ""
            << "";
    }

    void pricesFollowTheirInputs()
    {
        QFETCH(QVariant, precision);
        QFETCH(QVariant, start);
        QFETCH(QVariant, volume);
        QFETCH(QVariant, vat);
        QFETCH(QVariant, percent);
        QFETCH(bool, type12);
        QFETCH(QString, step);
        QFETCH(QString, without);
        QFETCH(QString, sumNds);
        QFETCH(QString, with);
        m_x.host->session.vPriceStepPercent = percent;
        m_x.host->session.vTypeSession = type12 ? QVariant(12) : QVariant(1);
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        f.setCell(lot, u"PRECISION", UniCell::of(precision));
        f.setCell(lot, u"START_PRICE", UniCell::of(start));
        f.setCell(lot, u"LOT_VALUE", UniCell::of(volume));
        f.setCell(lot, u"VAL_NAME_ENG", UniCell::of(QStringLiteral("BYN")));
        f.setCell(lot, u"STAT_CODE_16", UniCell::of(vat));
        // The writes above start no rules, so their order does not matter, and this call works out
        // the four cells in one go.
        f.prices().setPrices(lot);
        QCOMPARE(m_x.text(lot, "price_step"), step);
        QCOMPARE(m_x.text(lot, "price_without_nds"), without);
        QCOMPARE(m_x.text(lot, "SUM_NDS"), sumNds);
        QCOMPARE(m_x.text(lot, "price_with_nds"), with);
        // With a total but no VAT rate the cell stays empty and its shown text is a dash. The dash
        // is for display and is not stored.
        if (!without.isEmpty() && sumNds.isEmpty())
            QCOMPARE(f.rules().currencyText(at(lot, "SUM_NDS")), QStringLiteral("-"));
    }

    // A price the row's precision would show rounded stays as it is, and so do the prices worked
    // out on it, when its editor is only opened and left.
    void openingACurrencyCellChangesNothing()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        f.setCell(lot, u"PRECISION", UniCell::of(QStringLiteral("0")));
        f.setCell(lot, u"VAL_NAME_ENG", UniCell::of(QStringLiteral("BYN")));
        f.setCell(lot, u"LOT_VALUE", UniCell::of(QStringLiteral("10")));
        // 12,5 does not fit precision 0. Were the editor to write it back rounded, the cell would
        // hold 13 and the total for a volume of 10 would be 130 instead of 125.
        f.setCell(lot, u"START_PRICE", UniCell::of(QStringLiteral("12,5")));
        f.prices().setPrices(lot);
        const QString without = m_x.text(lot, "price_without_nds");
        // Makes sure a price was worked out, as the last comparison would also hold for two empty
        // texts.
        QVERIFY(!without.isEmpty());
        QWidget* editor = m_x.openEditor(at(lot, "START_PRICE"));
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        QTRY_VERIFY(!m_x.rows()->indexWidget(at(lot, "START_PRICE")));
        QCOMPARE(f.cell(lot, u"START_PRICE"), UniCell::of(QStringLiteral("12,5")));
        QCOMPARE(m_x.text(lot, "price_without_nds"), without);
    }

    void currencyRulesOfTheRow()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        const QModelIndex position = f.addPosition(lot);
        // Precision 0: whole numbers in the editor.
        f.setCell(lot, u"PRECISION", UniCell::of(QStringLiteral("0")));
        QCOMPARE(f.rules().currencyDecimals(at(lot, "price_step")), 0);
        // The rate keeps its own four decimals whatever the precision of the row is.
        QCOMPARE(f.rules().currencyDecimals(at(lot, "CURRENCY_RATE")), 4);
        // START_PRICE of a position is rounded to its lot's precision.
        QCOMPARE(f.rules().currencyValueKept(at(position, "START_PRICE"), 12.5), 13.0);
        f.setCell(lot, u"PRECISION", UniCell::null());
        // A lot without a precision counts as 2, so 12,345 is kept as 12,35.
        QCOMPARE(f.rules().currencyValueKept(at(position, "START_PRICE"), 12.345), 12.35);
        // A BYR lot cuts typed decimals where a precision follows the cell.
        f.setCell(lot, u"VAL_NAME_ENG", UniCell::of(QStringLiteral("BYR")));
        QVERIFY(f.rules().cutsCurrencyDecimals(at(lot, "START_PRICE")));
        // The volume is a quantity and keeps its decimals in a BYR lot.
        QVERIFY(!f.rules().cutsCurrencyDecimals(at(lot, "LOT_VALUE")));
        // Typed with decimals, the value is cut to its whole part, towards zero.
        QWidget* editor = m_x.openEditor(at(lot, "START_PRICE"));
        // Rounding would give 100; the cut gives 99.
        QTest::keyClicks(editor, QStringLiteral("99,75"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(m_x.text(lot, "START_PRICE"), QStringLiteral("99"));
        editor = m_x.openEditor(at(lot, "START_PRICE"));
        // The cell already holds 99, so the old text is selected for the typed one to replace it.
        qobject_cast<QLineEdit*>(editor)->selectAll();
        QTest::keyClicks(editor, QStringLiteral("-5,5"));
        m_x.rows()->setCurrentIndex(at(lot, "CHECK"));
        // Towards zero means -5 here; rounding down would give -6. This time the value is posted
        // by leaving the cell instead of by Return, and the cut applies either way.
        QTRY_COMPARE(m_x.text(lot, "START_PRICE"), QStringLiteral("-5"));
    }

    void minimumPriceRequest_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("destinationCodes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("price");
        // 400 lies below the minimum of 412,50, so the price is replaced and the user is told.
        QTest::newRow("above") << "Пшеница продовольственная 3 класса"
                               << "400"
                               << "1"
                               << "Стартовая цена была заменена на минимально допустимую."
                               << "412,50";
        // A price equal to the minimum is not replaced: the cell keeps its own text "412,5" and
        // does not turn into "412,50".
        QTest::newRow("equal") << "Пшеница продовольственная 3 класса"
                               << "412,5"
                               << "1"
                               << ""
                               << "412,5";
        QTest::newRow("below") << "Пшеница продовольственная 3 класса"
                               << "500"
                               << "1"
                               << ""
                               << "500";
        QTest::newRow("too small") << "Ячмень пивоваренный"
                                   << "0"
                                   << "1"
                                   << ""
                                   << "0";
        // An error from the exchange is shown with the goods name and the position number, and the
        // price stays as it was.
        QTest::newRow("error") << "Рожь"
                               << "1"
                               << "1"
                               << "Товар Рожь (позиция №1). Для товара не задана минимально допустимая цена."
                               << "1";
        // Two destination codes, "1,3", stop the request before it is sent, so no call is recorded
        // for this row.
        QTest::newRow("several places")
            << "Рожь"
            << "1"
            << "1,3"
            << "Запрос минимально допустимой цены не может быть выполнен! В данных поля "
               "\"Место назначения\" недопустимы множественные значения."
            << "1";
    }

    void minimumPriceRequest()
    {
        QFETCH(QString, goods);
        QFETCH(QString, start);
        QFETCH(QString, destinationCodes);
        QFETCH(QString, message);
        QFETCH(QString, price);
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        // The request is refused with a warning when a field it needs is empty, so these are
        // filled with a placeholder. The three fields that vary from row to row are set after the
        // loop.
        const char16_t* const filled[] = { u"STAT_CODE_1", u"CODE_TNVED", u"STAT_CODE_2", u"WOOD",
            u"STAT_CODE_3", u"MARKA", u"STAT_CODE_4", u"SIZE_GOOD", u"STAT_CODE_8", u"SORT", u"STAT_CODE_7",
            u"NAME_ED_IZM", u"STAT_CODE_12", u"VAL_NAME_ENG", u"STAT_CODE_13", u"usl_opl", u"STAT_CODE_19",
            u"DELIVERY_CONDITION", u"STAT_CODE_18", u"ADD_DELIVERY_COND", u"STAT_CODE_40",
            u"PLACE_DESTINATION", u"THICKNESS" };
        for (const char16_t* column : filled)
            f.setCell(lot, QStringView(column), UniCell::of(QStringLiteral("x")));
        f.setCell(lot, u"NAME_GOOD", UniCell::of(goods));
        f.setCell(lot, u"STAT_CODE_25", UniCell::of(destinationCodes));
        f.setCell(lot, u"START_PRICE", UniCell::of(start));
        testsupport::MessageBoxScript boxes;
        // An answer is queued only for rows that expect a box.
        if (!message.isEmpty())
            boxes.answer(platform::MsgResult::Ok);
        f.prices().SetAddrQuotaPrice();
        QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList { message });
        QCOMPARE(m_x.text(lot, "START_PRICE"), price);
        // The flag is off again once the request is done, even in the row where the price was
        // replaced.
        QVERIFY(!f.prices().priceWasChanged());
        QCOMPARE(m_x.callsOf("getPriceQuota").size(), destinationCodes.contains(',') ? 0 : 1);
    }

    void minimumPriceRequestNamesTheMissingField_data()
    {
        QTest::addColumn<bool>("additionalCondition");
        QTest::addColumn<QString>("message");
        // The message is compared letter by letter, so the run of blanks before "поле" is part of
        // the expected text.
        QTest::newRow("no additional condition")
            << false
            << "Запрос минимально допустимой цены не может быть выполнен! Не заполнено   поле "
               "\"Наименование товара\".";
        QTest::newRow("additional condition") << true
                                              << "Запрос минимально допустимой цены не может быть выполнен! "
                                                 "Поле \"Наименование товара\" заполнено "
                                                 "данными, отсутствующими в справочнике.";
    }

    void minimumPriceRequestNamesTheMissingField()
    {
        QFETCH(bool, additionalCondition);
        QFETCH(QString, message);
        // fillQuotaRequest reads the fields through the function it is given, so it can be tested
        // without a form or a lot.
        const QuotaRequest request
            = fillQuotaRequest(QStringLiteral("1234"), 1, [&](const QString& column) -> QString {
                  // The goods name is empty in both rows, so the wording of the warning depends on
                  // the additional condition alone.
                  if (column == QLatin1String("NAME_GOOD"))
                      return {};
                  if (column == QLatin1String("ADD_DELIVERY_COND"))
                      return additionalCondition ? QStringLiteral("y") : QString();
                  return QStringLiteral("x");
              });
        QCOMPARE(request.warning, message);
        // The list has its full 32 strings even when a warning is set. Callers have to look at the
        // warning, not at the size, to know whether the request may be sent.
        QCOMPARE(request.strings.size(), 32);
    }

    void noLotNoMinimumPriceRequest()
    {
        TUniForm& f = m_x.make();
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // The form has no lot here: the user gets one message and the method returns without
        // failing.
        f.prices().SetAddrQuotaPrice();
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral("Не выбран лот для запроса минимально допустимой цены!") });
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output has to be included below it, after
// the class is complete.
HV_TEST_MAIN(TestUniForm)
#include "tst_uniform.moc"
