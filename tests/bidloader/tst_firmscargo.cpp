// The consignee window driven as a user drives it, against the fake exchange's consignees of
// broker firm 2: adding and removing consignees, the defaults, the check before the list is kept,
// what "Сохранить" and "Отмена" return and leave in the store, and the lot's consignees saved to
// and loaded from workbooks.
#include "support/SavePress.h"
#include "support/TestMain.h"

#include "DataModExchange.h"
#include "FilterDriving.h"

#include "bidloader/consigneebook/ConsigneeExport.h"
#include "bidloader/consigneebook/ConsigneeImport.h"
#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/ConsigneeWorkbookFiles.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/session/SessionState.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"
#include "soap/SoapError.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TempFolder.h"
#include "workbook/XlsxWriter.h"

#include "PackageBuilder.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <memory>

using testsupport::ModalDialogDriver;
using testsupport::named;

namespace {

// Columns of the chosen-consignee grid.
enum ChosenColumn { NameFirm = 0, CargoValue = 1, EdIzm = 2, Location = 3, IdFin = 4, NameDoc = 5 };

// Two lots, so that a test can fill one and then open the same window for another that has no
// consignees yet.
constexpr int kLot = 41;
constexpr int kOtherLot = 42;

// Each reason begins with a dash because a row with several faults has its reasons joined in one
// cell.
const QString kAlreadyChosen = QStringLiteral(" - Повторное добавление. Грузополучатель уже выбран.");

// Makes the cell current, starts editing and returns the editor. The result is null when the cell
// takes no editor, so callers test it. The row counts what the view shows, which under a filter is
// not the row of the full list.
QWidget* openEditor(QTableView* view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    return view->indexWidget(index);
}

// Types into a cell of the chosen grid and leaves it with Return.
void typeInto(QTableView* view, int row, int column, const QString& text)
{
    QWidget* editor = openEditor(view, row, column);
    QVERIFY(editor);
    // The editor may be a line edit itself or, like a spin box, hold one inside.
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        line = editor->findChild<QLineEdit*>();
    // A failed check returns from this helper alone: the test is marked as failed, but its
    // function runs on.
    QVERIFY(line);
    // Whatever is entered next replaces the selected old value; otherwise the two would run
    // together.
    line->selectAll();
    // Keys for what a key can type here; Cyrillic goes in as the input method would put it.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // "12,5" goes in as key presses, while "Склад 1" is inserted whole because of its Cyrillic
    // letters.
    if (ascii)
        QTest::keyClicks(line, text);
    else
        line->insert(text);
    // Return goes to the editor widget, which the view's delegate watches, and not to the line
    // inside it.
    QTest::keyClick(editor, Qt::Key_Return);
    // The view closes the editor after the key press has been handled, so the helper waits for it;
    // reading the cell at once could still give the old value.
    QTRY_VERIFY(!view->indexWidget(view->model()->index(row, column)));
}

// Picks an entry of a drop-down cell of the chosen grid; returns the entries it offered.
QStringList chooseIn(QTableView* view, int row, int column, const QString& text)
{
    // A function with a return value cannot use QVERIFY, which returns nothing. Failures therefore
    // come back as marked entries that no expected list contains.
    auto* combo = qobject_cast<QComboBox*>(openEditor(view, row, column));
    if (!combo)
        return { QStringLiteral("<no drop-down>") };
    // Collected before the choice is committed, since the box is gone afterwards.
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    // An entry that is not offered gives index -1, which empties the box.
    combo->setCurrentIndex(combo->findText(text));
    QTest::keyClick(combo, Qt::Key_Return);
    const QModelIndex index = view->model()->index(row, column);
    // qWaitFor is the form of waiting that works in a function returning a value; it gives false
    // when the time runs out.
    if (!QTest::qWaitFor([&] { return !view->indexWidget(index); }))
        entries << QStringLiteral("<editor left open>");
    return entries;
}

// The text as displayed, in the user's number format. A cell outside the model gives an empty
// string, so a missing row looks the same as an empty cell; the tests check the row count as well.
QString cellText(QTableView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

// The add button works on the current row, so this goes before a press of it.
void selectAvailable(QTableView* view, int row)
{
    view->setCurrentIndex(view->model()->index(row, 0));
}

// For push buttons only: the add and delete buttons are tool buttons and are pressed directly in
// the tests.
void click(QDialog* window, const char* button)
{
    QTest::mouseClick(named<QPushButton>(*window, button), Qt::LeftButton);
}

// The rows of a workbook's first sheet from `fromRow` on, each as the texts of its cells.
QList<QStringList> sheetRows(const QString& path, int fromRow, int columns)
{
    QList<QStringList> rows;
    // Read back with the reader meant for consignee workbooks, so the texts are those an import
    // would see.
    const workbook::SheetText sheet = consigneebook::readConsigneeSheet(path);
    for (const workbook::SheetText::Row& row : sheet.rows()) {
        // Row numbers are those of the sheet, from 1: starting at 2 skips the captions, starting
        // at 1 takes them along.
        if (row.number < fromRow)
            continue;
        QStringList cells;
        // Columns count from 1 as well, and each row gets exactly this number of texts, which lets
        // whole rows be compared.
        for (int column = 1; column <= columns; ++column)
            cells << workbook::SheetText::cellOf(row, column);
        rows << cells;
    }
    return rows;
}

// A consignee workbook as another program might hold it, from the registration number, the volume,
// the financing source's name and the contract kind of each row.
QString writeWorkbook(const QString& path, const QList<QStringList>& rows)
{
    QList<CargoRecord> consignees;
    QList<FinanceSource> financeNames;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Each row has a source number of its own, 1 for the first, which ties it to its name in
        // the list below. A name may thus be unknown to the exchange or repeated without mixing
        // the rows up.
        const int source = int(i) + 1;
        CargoRecord consignee;
        consignee.REG_NUMBER = rows[i][0];
        // No consignee of the exchange has this name, so a test can tell whether a text was taken
        // from the file or from the exchange's list.
        consignee.NAME_FIRM = QStringLiteral("Имя из файла");
        // Read with a decimal point whatever the default locale, hence "0.5" in the tests and not
        // "0,5".
        consignee.CARGO_VALUE = rows[i][1].toDouble();
        consignee.LOCATION = QStringLiteral("Склад");
        consignee.ID_FIN = source;
        consignee.NAME_DOC = rows[i][3];
        consignees.append(consignee);
        financeNames.append({ rows[i][2], source });
    }
    // Returns the path of the workbook written, which the tests hand on to the file dialog.
    return consigneebook::writeConsigneeWorkbook(path, consignees, financeNames);
}

} // namespace

// The fake exchange and the session are set up once; the data module, the store and the window are
// made anew for each test. The window works on references to the store, the module and the
// session, so it has to go before them.
class TestFirmsCargo : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_fake { QStringLiteral("datamodule-test.json") };
    std::unique_ptr<Tdata_Mod> m_dataMod;
    std::unique_ptr<ConsigneeStore> m_store;
    std::unique_ptr<TfirmsCargo> m_window;
    SessionState m_session;
    // Given to the window only by the tests that save or load workbooks.
    ConsigneeWorkbookFiles m_workbooks;

    // Opens the window for a lot, lets the function act as the user and returns what the window
    // returned: the list after a successful save, nothing after a cancel. Set up the message and
    // file answers before calling it.
    std::optional<QList<CargoRecord>> show(const std::function<void(QDialog*)>& asUser, int lot = kLot)
    {
        // In place before the window opens, since ShowForLot does not return until the window is
        // closed.
        auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("firmsCargo"), asUser);
        const auto result
            = m_window->ShowForLot(lot, QStringLiteral("т"), QStringLiteral("21.12.2026 10:00"));
        // Wrapped in a lambda because a failing QVERIFY returns without a value, which this
        // function may not do. The failure is recorded and the result is still passed on.
        [&] { QVERIFY(driver.done()); }();
        return result;
    }

private slots:
    void initTestCase()
    {
        // The expected texts rely on it: a decimal comma and groups of thousands, as in "1
        // 000,25".
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_fake.start();
        m_session.id_firm = 2;
        m_session.id_trader = 77;
    }

    void init()
    {
        // A new module for each test, so nothing loaded or changed by the test before can show
        // through.
        m_dataMod = freshDataModuleAt(m_fake);
        // The goods group's financing sources, as the bid-entry form loads them.
        m_dataMod->getFinance(4,
            { QStringLiteral("Собственные средства"), QStringLiteral("1"),
                QStringLiteral("Государственная закупка"), QStringLiteral("8") });
        // Store and module come first, as the window is constructed from references to them.
        m_store = std::make_unique<ConsigneeStore>();
        m_window = std::make_unique<TfirmsCargo>(*m_store, *m_dataMod, m_session);
    }

    void cleanup()
    {
        // The reverse of the order in init: the window goes while the store and the module it
        // refers to still exist.
        m_window.reset();
        m_store.reset();
        m_dataMod.reset();
        // Checked after the window itself has been destroyed, so that what is still open was left
        // behind by the test.
        HV_VERIFY_NO_WINDOWS_LEFT();
    }

    void addRemoveCheckAndSave()
    {
        testsupport::MessageBoxScript boxes;
        // One answer for adding the same consignee twice, one for the first, refused save.
        boxes.answer(platform::MsgResult::Ok, 2);
        const auto result = show([&](QDialog* window) {
            auto* available = named<QTableView>(*window, "cxGrid2DBTableView1");
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            // From the top: the bakery, «Комбинат питания» (602), «Агроторг» (603) and
            // «Продимпорт» (604). The tests pick consignees by these rows.
            QCOMPARE(available->model()->rowCount(), 4);
            QVERIFY(named<QLabel>(*window, "noDataLabel")->isVisible());
            QCOMPARE(named<QLabel>(*window, "noDataLabel")->text(), QStringLiteral("<Нет данных>"));
            // This test gives the window no workbook files. With them the button is enabled even
            // on an empty list, as workbookRoundTrip checks.
            QVERIFY(!named<QPushButton>(*window, "BtnSaveExcel")->isEnabled());

            named<QComboBox>(*window, "cbbDefaultFinance")->setCurrentIndex(0);
            named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(1); // "Посетитель торгов"

            // The bakery may take neither contract kind.
            selectAvailable(available, 0);
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QCOMPARE(chosen->model()->rowCount(), 1);
            QVERIFY(!named<QLabel>(*window, "noDataLabel")->isVisible());
            // The default source is applied on adding, and the cell shows its name, not its
            // number.
            QCOMPARE(cellText(chosen, 0, IdFin), QStringLiteral("Собственные средства"));
            // A default contract kind that the consignee may not take is left out, and the cell
            // stays empty for the user to fill.
            QCOMPARE(cellText(chosen, 0, NameDoc), QString());
            QCOMPARE(cellText(chosen, 0, EdIzm), QStringLiteral("т"));
            // The same row is still current, so this tries to add the bakery again: the first
            // message appears and the list stays as it was.
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QCOMPARE(chosen->model()->rowCount(), 1);

            // Adding all skips the bakery without a word.
            QTest::mouseClick(named<QToolButton>(*window, "btnAddAllCargo"), Qt::LeftButton);
            // The bakery added before and the three others, in the order of the available list.
            QCOMPARE(chosen->model()->rowCount(), 4);
            QCOMPARE(cellText(chosen, 1, NameDoc), QString()); // agency only
            QCOMPARE(cellText(chosen, 2, NameDoc), QStringLiteral("Посетитель торгов"));
            QCOMPARE(cellText(chosen, 3, NameDoc), QStringLiteral("Посетитель торгов"));

            chosen->setCurrentIndex(chosen->model()->index(0, NameFirm));
            QTest::mouseClick(named<QToolButton>(*window, "btnDelCargo"), Qt::LeftButton);
            QCOMPARE(chosen->model()->rowCount(), 3);
            // With the bakery removed the others move up: row 0 is now 602, row 1 is 603 and row 2
            // is 604.
            QCOMPARE(cellText(chosen, 0, NameFirm), QStringLiteral("КУП «Комбинат питания»"));

            // Nothing but the financing source is filled: the check names the contract kind.
            QTest::mouseClick(named<QPushButton>(*window, "BtnSaveCargo"), Qt::LeftButton);
            // One message at a time: the volumes and places of supply are missing too, but the
            // check stops at the first fault of the first row.
            QVERIFY(window->isVisible());

            typeInto(chosen, 0, CargoValue, QStringLiteral("12,5"));
            typeInto(chosen, 0, Location, QStringLiteral("г. Гродно, пр. Космонавтов, 12"));
            // The drop-down offers the kinds this consignee may take, here a single one.
            QCOMPARE(chooseIn(chosen, 0, NameDoc, QStringLiteral("Договор поручения")),
                QStringList { QStringLiteral("Договор поручения") });
            // The sources are those loaded in init, the same for each consignee.
            QCOMPARE(chooseIn(chosen, 0, IdFin, QStringLiteral("Государственная закупка")),
                QStringList(
                    { QStringLiteral("Собственные средства"), QStringLiteral("Государственная закупка") }));
            // Having both kinds to choose from, this one is moved off the default it was added
            // with.
            QCOMPARE(chooseIn(chosen, 2, NameDoc, QStringLiteral("Договор поручения")),
                QStringList({ QStringLiteral("Договор поручения"), QStringLiteral("Посетитель торгов") }));
            for (int row : { 1, 2 }) {
                typeInto(chosen, row, CargoValue, QStringLiteral("1000,25"));
                typeInto(chosen, row, Location, QStringLiteral("Склад %1").arg(row));
            }
            // Shown without padding zeros and with the thousands set apart, though both were typed
            // without a space.
            QCOMPARE(cellText(chosen, 0, CargoValue), QStringLiteral("12,5"));
            QCOMPARE(cellText(chosen, 1, CargoValue), QStringLiteral("1 000,25"));
            // 12.5 + 1000.25 + 1000.25 = 2013, shown with the thousands set apart.
            QCOMPARE(named<QLabel>(*window, "cargoSumLabel")->text(), QStringLiteral("2 013"));
            QCOMPARE(named<QLabel>(*window, "cargoCountLabel")->text(), QStringLiteral("3"));
            QTest::mouseClick(named<QPushButton>(*window, "BtnSaveCargo"), Qt::LeftButton);
        });
        // Both messages in the order they arose. The last press of "Сохранить" added none.
        QCOMPARE(boxes.texts(),
            QStringList({ QStringLiteral("Грузополучатель уже добавлен!"),
                QStringLiteral("Не заполнен Вид документа для грузополучателя - КУП «Комбинат питания»") }));
        QVERIFY(result);
        QCOMPARE(result->size(), 3);
        // The list returned and the one kept for the lot are the same, so a caller may use either.
        QCOMPARE(m_store->lot(kLot), *result);
        // Six texts for each consignee: firm, volume, place, number of the source, number of the
        // contract kind and the number passed in. Volumes have a decimal comma but no grouping.
        // Source 8 is the state purchase given in init; kind 21 is the agency contract and 14 the
        // visitor.
        QCOMPARE(m_store->CreateCargoWStrArray(kLot, 1234),
            QStringList({ "602", "12,5", "г. Гродно, пр. Космонавтов, 12", "8", "21", "1234", //
                "603", "1000,25", "Склад 1", "1", "14", "1234", //
                "604", "1000,25", "Склад 2", "1", "21", "1234" }));
        // The defaults stay for the next opening.
        QCOMPARE(m_store->defaults().finance, 0);
        // Defaults are kept as positions in their boxes, so 1 is the second entry.
        QCOMPARE(m_store->defaults().contract, 1);
    }

    // "Сохранить" pressed while a volume is still being typed saves the typed volume, whether the
    // focus leaves the editor (a click) or not (a press of the button that leaves the focus).
    void saveTakesTheVolumeStillTyped_data() { testsupport::addSavePressRows(); }

    void saveTakesTheVolumeStillTyped()
    {
        // True for the press that takes the focus out of the editor, false for the one that leaves
        // it there.
        QFETCH(bool, focusLeaves);
        const auto result = show([&](QDialog* window) {
            auto* available = named<QTableView>(*window, "cxGrid2DBTableView1");
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            named<QComboBox>(*window, "cbbDefaultFinance")->setCurrentIndex(0);
            named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(1); // "Посетитель торгов"
            // «Агроторг» may take the default kind, so kind and source are filled on adding and
            // the place is typed below. The volume is then the last thing the check could miss.
            selectAvailable(available, 2);
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QCOMPARE(chosen->model()->rowCount(), 1);
            typeInto(chosen, 0, Location, QStringLiteral("Склад 1"));
            // Opened by hand: typeInto would end with Return and commit the volume, leaving
            // nothing to test.
            QWidget* editor = openEditor(chosen, 0, CargoValue);
            QVERIFY(editor);
            auto* line = editor->findChild<QLineEdit*>();
            QVERIFY(line);
            line->selectAll();
            // No Return follows, so at the press of "Сохранить" the text exists in the editor
            // alone.
            QTest::keyClicks(line, QStringLiteral("7,5"));
            testsupport::pressSave(named<QPushButton>(*window, "BtnSaveCargo"), focusLeaves);
        });
        QVERIFY(result);
        QCOMPARE(result->size(), 1);
        // A volume that was never stored reads as 0 and fails the comparison, without an access to
        // an empty optional.
        QCOMPARE(result->first().CARGO_VALUE.value_or(0), 7.5);
    }

    void cancelLeavesTheLotAsItWas()
    {
        // Put straight into the store, with neither a unit nor a financing source; both gaps are
        // used further down.
        CargoRecord kept;
        kept.ID_FIRM = 603;
        kept.NAME_FIRM = QStringLiteral("ЧТУП «Агроторг»");
        kept.CARGO_VALUE = 5;
        kept.LOCATION = QStringLiteral("Брест");
        kept.ID_DOC = 14;
        kept.NAME_DOC = QStringLiteral("Посетитель торгов");
        m_store->replaceLot(kLot, { kept });
        const auto result = show([&](QDialog* window) {
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            QCOMPARE(chosen->model()->rowCount(), 1);
            QTest::mouseClick(named<QToolButton>(*window, "btnDelAllCargo"), Qt::LeftButton);
            // The window empties its own list. The lot in the store is compared after the window
            // has closed.
            QCOMPARE(chosen->model()->rowCount(), 0);
            selectAvailable(named<QTableView>(*window, "cxGrid2DBTableView1"), 3);
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(*window, "BtnCancel"), Qt::LeftButton);
        });
        // An empty optional means cancelled, which differs from a saved list without consignees.
        QVERIFY(!result);
        const QList<CargoRecord> lot = m_store->lot(kLot);
        // Neither the deletion nor the consignee added afterwards has reached the store.
        QCOMPARE(lot.size(), 1);
        QCOMPARE(lot.at(0).ID_FIRM, 603);
        // Opening gave the consignees the lot's unit.
        QCOMPARE(lot.at(0).ed_izm, QStringLiteral("т"));

        // A consignee whose financing source is empty still fails when the window opens again.
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        show([&](QDialog* window) {
            QTest::mouseClick(named<QPushButton>(*window, "BtnSaveCargo"), Qt::LeftButton);
            QVERIFY(window->isVisible());
            // Escape closes the window, which the refused save has left open.
            QTest::keyClick(window, Qt::Key_Escape);
        });
        // The stored record has a volume, a place and a contract kind, so the missing source is
        // the first thing the check finds.
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral(
                "Не заполнен Источник финансирования для грузополучателя - ЧТУП «Агроторг»") });
    }

    void filterRowsKeepTheMatchingConsignees()
    {
        const auto result = show([&](QDialog* window) {
            auto* available = named<QTableView>(*window, "cxGrid2DBTableView1");
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            // The registration number, without regard to case.
            QTest::keyClicks(
                named<QComboBox>(*window, "availableFilter_1")->lineEdit(), QStringLiteral("ab6"));
            // "ab6" fits "aB600555" alone; the three other numbers do not contain it.
            QCOMPARE(available->model()->rowCount(), 1);
            // Row 0 of the filtered view is not the first consignee of the full list, so adding
            // must go by the row on show. Otherwise the bakery would be added here.
            selectAvailable(available, 0);
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QCOMPARE(cellText(chosen, 0, NameFirm), QStringLiteral("ЧТУП «Агроторг»"));
            // Adding all takes every offered consignee, whatever the filter shows.
            QTest::mouseClick(named<QToolButton>(*window, "btnAddAllCargo"), Qt::LeftButton);
            // The three still missing are added. The one already chosen is passed over, and no
            // message box is expected.
            QCOMPARE(chosen->model()->rowCount(), 4);

            QLineEdit* nameFilter = named<QComboBox>(*window, "chosenFilter_0")->lineEdit();
            // Inserted and not typed, as the letters are Cyrillic.
            nameFilter->insert(QStringLiteral("ооо"));
            QCOMPARE(chosen->model()->rowCount(), 1);
            QCOMPARE(cellText(chosen, 0, NameFirm), QStringLiteral("СООО «Продимпорт»"));
            // Deletion too must follow the filtered view: row 0 here is «Продимпорт», while row 0
            // of the whole list is «Агроторг», the first one added.
            chosen->setCurrentIndex(chosen->model()->index(0, NameFirm));
            QTest::mouseClick(named<QToolButton>(*window, "btnDelCargo"), Qt::LeftButton);
            nameFilter->selectAll();
            QTest::keyClick(nameFilter, Qt::Key_Delete);
            // With the filter cleared the others are back, so filtering hid them without removing
            // them and exactly one was deleted.
            QCOMPARE(chosen->model()->rowCount(), 3);
            QTest::mouseClick(named<QPushButton>(*window, "BtnCancel"), Qt::LeftButton);
        });
        QVERIFY(!result);
    }

    void filterSavedAndOpenedForTheNextLot()
    {
        testsupport::TempFolder folder;
        const QString path = folder.filePath(QStringLiteral("Грузополучатели.flt"));
        testsupport::FileDialogScript files;
        // The first answer is for saving in the first opening, the second for opening the file in
        // the second.
        files.answer(path).answer(path);
        const QStringList kept { QStringLiteral("КУП «Комбинат питания»") };
        show([&](QDialog* window) {
            auto* available = named<QTableView>(*window, "cxGrid2DBTableView1");
            // A custom condition on the name.
            filterdriving::customFilter(named<QComboBox>(*window, "availableFilter_0"),
                { "начинается с", "оао" }, { "заканчивается на", "торг»" });
            // Either condition is enough: the bakery's name begins with "оао" and the name of
            // «Агроторг» ends with "торг»".
            QCOMPARE(available->model()->rowCount(), 2);
            QCOMPARE(cellText(available, 1, 0), QStringLiteral("ЧТУП «Агроторг»"));

            // A builder's filter of two groups in its place, kept in a file.
            filterdriving::inBuilder(*window, "availableFilterLineCustomize", [](QDialog* builder) {
                // The custom condition made above is in the builder when it opens, and the new
                // groups would otherwise be added to it.
                filterdriving::click(builder, "clearAllButton");
                // Leaves «Продимпорт», by "ооо" in its name, and «Комбинат питания», by its number
                // Mk600789, letter case being ignored.
                filterdriving::addGroupOfTwo(builder, QStringLiteral("ИЛИ"),
                    { "Наименование грузополучателя", "содержит", "ооо" },
                    { "Регистрационный номер", "начинается с", "mk" });
                // Negates both conditions together. «Продимпорт», with its number Zx600999, ends
                // in 999 and drops out, which leaves «Комбинат питания» as the one row.
                filterdriving::addGroupOfTwo(builder, QStringLiteral("НЕТ ИЛИ"),
                    { "Регистрационный номер", "заканчивается на", "999" },
                    { "Наименование грузополучателя", "пусто" });
                filterdriving::click(builder, "saveAsButton");
                filterdriving::click(builder, "okButton");
            });
            QCOMPARE(available->model()->rowCount(), 1);
            QCOMPARE(cellText(available, 0, 0), kept.first());
            QTest::mouseClick(named<QPushButton>(*window, "BtnCancel"), Qt::LeftButton);
        });
        // The filter file is kept even though the consignee window itself was cancelled.
        QVERIFY(QFile::exists(path));

        show(
            [&](QDialog* window) {
                auto* available = named<QTableView>(*window, "cxGrid2DBTableView1");
                // The same window object is opened again, so whatever filter it may still have is
                // taken off before the file is tried.
                filterdriving::inBuilder(*window, "availableFilterLineCustomize", [](QDialog* builder) {
                    filterdriving::click(builder, "clearAllButton");
                    filterdriving::click(builder, "okButton");
                });
                // All rows are back, so the single row further down is the work of the file.
                QCOMPARE(available->model()->rowCount(), 4);
                filterdriving::inBuilder(*window, "availableFilterLineCustomize", [](QDialog* builder) {
                    filterdriving::click(builder, "openButton");
                    filterdriving::click(builder, "okButton");
                });
                QCOMPARE(available->model()->rowCount(), 1);
                QCOMPARE(cellText(available, 0, 0), kept.first());
                QTest::mouseClick(named<QPushButton>(*window, "BtnCancel"), Qt::LeftButton);
            },
            kOtherLot);
    }

    void defaultBoxesEmptyWithDelete()
    {
        show([&](QDialog* window) {
            auto* finance = named<QComboBox>(*window, "cbbDefaultFinance");
            finance->setCurrentIndex(1);
            QTest::keyClick(finance, Qt::Key_Delete);
            // -1 is a box without a choice, which means no default at all.
            QCOMPARE(finance->currentIndex(), -1);
            QTest::mouseClick(named<QPushButton>(*window, "BtnCancel"), Qt::LeftButton);
        });
        // The emptied default is remembered although the window was cancelled; cancelling gives up
        // the lot's list, not the defaults.
        QCOMPARE(m_store->defaults().finance, -1);
    }

    // Saved, loaded back into the same lot (every row already chosen) and into a fresh lot.
    void workbookRoundTrip()
    {
        // Done before the window is shown, so that both workbook buttons are enabled in it.
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        const QString book = folder.filePath(QStringLiteral("lot.xlsx"));
        const QString errorBook = folder.filePath(QStringLiteral("lot_Errors.xlsx"));
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        // The name for saving has no extension, and the export adds it. The second answer opens
        // the file just written.
        files.answer(folder.filePath(QStringLiteral("lot"))).answer(book);
        // One box reports the saved file, the other the error workbook made by loading it back.
        boxes.answer(platform::MsgResult::Ok, 2);
        const auto saved = show([&](QDialog* window) {
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            QVERIFY(named<QPushButton>(*window, "BtnSaveExcel")->isEnabled());
            QVERIFY(named<QPushButton>(*window, "BtnLoadExcel")->isEnabled());
            named<QComboBox>(*window, "cbbDefaultFinance")->setCurrentIndex(0);
            named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(0); // "Договор поручения"
            // «Агроторг» may not take the agency contract chosen as the default, so its kind stays
            // empty until it is picked below.
            QTest::mouseClick(named<QToolButton>(*window, "btnAddAllCargo"), Qt::LeftButton);
            chosen->setCurrentIndex(chosen->model()->index(0, NameFirm));
            // The bakery may take neither kind and would keep the list from being saved.
            QTest::mouseClick(named<QToolButton>(*window, "btnDelCargo"), Qt::LeftButton); // the bakery
            QCOMPARE(chosen->model()->rowCount(), 3);
            // A fraction, a volume in the thousands and a whole number, to show how each is
            // written to the sheet.
            const QStringList volumes { QStringLiteral("12,5"), QStringLiteral("1000,25"),
                QStringLiteral("3") };
            for (int row = 0; row < 3; ++row) {
                typeInto(chosen, row, CargoValue, volumes[row]);
                typeInto(chosen, row, Location, QStringLiteral("Склад %1").arg(row));
            }
            chooseIn(chosen, 1, NameDoc, QStringLiteral("Посетитель торгов"));
            chooseIn(chosen, 2, IdFin, QStringLiteral("Государственная закупка"));

            click(window, "BtnSaveExcel");
            // Row 2 was current after the last drop-down; saving has moved the selection to the
            // first row.
            QCOMPARE(chosen->currentIndex().row(), 0);
            QVERIFY(folder.exists(QStringLiteral("lot.xlsx")));
            click(window, "BtnLoadExcel");
            // Nothing is added twice: each row of the file names a consignee already on the list.
            QCOMPARE(chosen->model()->rowCount(), 3);
            click(window, "BtnSaveCargo");
        });
        QCOMPARE(boxes.texts(),
            QStringList({ QStringLiteral("Файл сохранен ") + book,
                QStringLiteral("Сформирован файл ошибок. ") + errorBook }));
        // The dialog left the question about an existing file to the export, which asks about the
        // name it writes.
        QCOMPARE(files.shown().at(0).kind, platform::FileDialogRequest::Kind::Save);
        QVERIFY(!files.shown().at(0).confirmsOverwrite);
        QCOMPARE(files.shown().at(1).kind, platform::FileDialogRequest::Kind::Open);
        // In the sheet the volumes have a decimal point and no grouping, whatever the user's
        // locale. The number of the financing source is written out as its name.
        QCOMPARE(sheetRows(book, 1, 6),
            QList<QStringList>(
                { { QStringLiteral("Регистрационный номер"), QStringLiteral("Наименование грузополучателя"),
                      QStringLiteral("Объем поставки"), QStringLiteral("Место поставки"),
                      QStringLiteral("Источник финансирования"), QStringLiteral("Вид Договора") },
                    { "Mk600789", "КУП «Комбинат питания»", "12.5", "Склад 0", "Собственные средства",
                        "Договор поручения" },
                    { "aB600555", "ЧТУП «Агроторг»", "1000.25", "Склад 1", "Собственные средства",
                        "Посетитель торгов" },
                    { "Zx600999", "СООО «Продимпорт»", "3", "Склад 2", "Государственная закупка",
                        "Договор поручения" } }));
        // The error workbook has no caption row. Its first row is already a refused consignee:
        // number, name and reasons.
        QCOMPARE(sheetRows(errorBook, 1, 3),
            QList<QStringList>({ { "Mk600789", "КУП «Комбинат питания»", kAlreadyChosen },
                { "aB600555", "ЧТУП «Агроторг»", kAlreadyChosen },
                { "Zx600999", "СООО «Продимпорт»", kAlreadyChosen } }));
        QVERIFY(saved);
        // Removed so that the listing of the folder at the end would reveal a second one.
        QVERIFY(QFile::remove(errorBook));

        // Into a fresh lot, the other default contract kind on show: the same consignees, and no
        // error workbook, no message.
        files.answer(book);
        // Both defaults differ from those of the first lot. Had they overridden the file, the
        // records would not match at the end.
        const auto loaded = show(
            [&](QDialog* window) {
                named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(1);
                named<QComboBox>(*window, "cbbDefaultFinance")->setCurrentIndex(1);
                click(window, "BtnLoadExcel");
                QCOMPARE(named<QTableView>(*window, "cxGrid1DBTableView1")->model()->rowCount(), 3);
                click(window, "BtnSaveCargo");
            },
            kOtherLot);
        QVERIFY(loaded);
        QList<CargoRecord> expected = *saved;
        // ID_GOOD carries the lot, so it is the one field that must differ between the two lists.
        for (CargoRecord& consignee : expected)
            consignee.ID_GOOD = kOtherLot;
        // Whole records are compared, including the numbers of firm, source and kind, which the
        // sheet does not contain and the import has to find by number or name.
        QCOMPARE(*loaded, expected);
        QCOMPARE(folder.files(), QStringList { QStringLiteral("lot.xlsx") });
    }

    // Rows refused go to "<name>_Errors.xlsx" beside the workbook; a consignee added with a refused
    // contract kind is reported and keeps the default box's kind, a refused financing source stays
    // empty, so the check before the list is kept names it.
    void refusedRowsGoToTheErrorWorkbook()
    {
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        const QString book = writeWorkbook(folder.filePath(QStringLiteral("Поставка.xlsx")),
            {
                // Half a unit is judged 0, as "Сохранить" judges it.
                { "Mk600789", "0.5", "Собственные средства", "Договор поручения" },
                // Visitor only, and the source is unknown: added, both reasons on one row.
                { "ab600555", "1.5", "Кредит", "Договор поручения" },
                { "999", "4", "Собственные средства", "Договор поручения" },
                { "zX600999", "2", "государственная закупка", " посетитель  торгов" },
            });
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        files.answer(book);
        // The first answer is for the note about the error workbook, the second for the refused
        // save.
        boxes.answer(platform::MsgResult::Ok, 2);
        show([&](QDialog* window) {
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            // The financing default is left alone, so a refused source has nothing to fall back
            // on.
            named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(1); // "Посетитель торгов"
            click(window, "BtnLoadExcel");
            // The second and fourth rows are added. The first fails on its volume, the third on
            // its number.
            QCOMPARE(chosen->model()->rowCount(), 2);
            // Found although the file spells the number "ab600555", and named as the exchange
            // names it, not as the file does.
            QCOMPARE(cellText(chosen, 0, NameFirm), QStringLiteral("ЧТУП «Агроторг»"));
            QCOMPARE(cellText(chosen, 0, CargoValue), QStringLiteral("1,5"));
            // "Кредит" is not among the sources loaded in init.
            QCOMPARE(cellText(chosen, 0, IdFin), QString());
            QCOMPARE(cellText(chosen, 0, NameDoc), QStringLiteral("Посетитель торгов"));
            // Letter case makes no difference to the name of a source.
            QCOMPARE(cellText(chosen, 1, IdFin), QStringLiteral("Государственная закупка"));
            // Nor does it to a contract kind, where spaces before and between the words are
            // overlooked as well.
            QCOMPARE(cellText(chosen, 1, NameDoc), QStringLiteral("Посетитель торгов"));
            click(window, "BtnSaveCargo");
            // The volume 1.5 and the place came from the file and the kind from the default box,
            // so the empty source is what stops the save.
            QVERIFY(window->isVisible());
            click(window, "BtnCancel");
        });
        const QString errorBook = folder.filePath(QStringLiteral("Поставка_Errors.xlsx"));
        QCOMPARE(boxes.texts(),
            QStringList({ QStringLiteral("Сформирован файл ошибок. ") + errorBook,
                QStringLiteral(
                    "Не заполнен Источник финансирования для грузополучателя - ЧТУП «Агроторг»") }));
        // Refused rows keep the order of the file and show its own spelling of number and name.
        // The fourth row was taken whole and is absent, while the second is reported although it
        // was added.
        QCOMPARE(sheetRows(errorBook, 1, 3),
            QList<QStringList>({ { "Mk600789", "Имя из файла",
                                     QStringLiteral(" - Некорректный объем. Грузополучатель не добавлен") },
                { "ab600555", "Имя из файла",
                    QStringLiteral(" - Некорректный источник финансирования. - Некорректный вид договора.") },
                { "999", "Имя из файла",
                    QStringLiteral(" - Не удалось найти данного грузополучателя в списке доступных "
                                   "грузополучателей.") } }));
    }

    // The chosen consignees' captions longer than their columns wrap over more lines, whole.
    void chosenCaptionsWrapInNarrowColumns()
    {
        show([&](QDialog* window) {
            // The header has its real size once the window is on screen; measured earlier, the
            // widths could be others.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QHeaderView* header = named<QTableView>(*window, "cxGrid1DBTableView1")->horizontalHeader();
            const QFontMetrics metrics(header->font());
            // The greatest height, in pixels, that a wrapped caption needs at the present width of
            // its column.
            const int highest = [&] {
                int lines = 0;
                for (int column : { NameFirm, CargoValue, EdIzm, IdFin }) {
                    const QString caption = header->model()->headerData(column, Qt::Horizontal).toString();
                    // Slightly narrower than the section, to leave a margin, and so tall that
                    // height never limits the wrapping.
                    const QRect room(0, 0, header->sectionSize(column) - 4, 10000);
                    lines = qMax(lines,
                        metrics.boundingRect(room, int(Qt::AlignCenter | Qt::TextWordWrap), caption)
                            .height());
                }
                return lines;
            }();
            // Guards the test itself: if no caption needed a second line, the check below would
            // pass without proving anything.
            QVERIFY2(highest > metrics.height(), "every caption fits one line: nothing to wrap");
            // Retried, since the header may take its new height a little after the window appears.
            QTRY_VERIFY2(header->height() >= highest,
                qPrintable(QStringLiteral("header %1, captions %2").arg(header->height()).arg(highest)));
            click(window, "BtnCancel");
        });
    }

    // A workbook without contract kinds takes the default box's kind wherever the consignee may
    // take it; every such row is still reported.
    void importWithoutKindsKeepsTheDefaultKind()
    {
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        const QString book = writeWorkbook(folder.filePath(QStringLiteral("kinds.xlsx")),
            { { "Mk600789", "3", "Собственные средства", "" }, // agency only
                { "aB600555", "2", "Собственные средства", "" }, // visitor only
                { "Zx600999", "4", "Собственные средства", "Посетитель торгов" } });
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        files.answer(book);
        // A single box, for the error workbook: the window is cancelled, so the check before
        // saving never runs.
        boxes.answer(platform::MsgResult::Ok);
        show([&](QDialog* window) {
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(0); // "Договор поручения"
            click(window, "BtnLoadExcel");
            // An absent kind is a reason to report a row, not to leave it out.
            QCOMPARE(chosen->model()->rowCount(), 3);
            QCOMPARE(cellText(chosen, 0, NameDoc), QStringLiteral("Договор поручения"));
            // The default is the agency contract, which this consignee may not take, so the cell
            // stays empty.
            QCOMPARE(cellText(chosen, 1, NameDoc), QString());
            // A kind given in the file goes before the default.
            QCOMPARE(cellText(chosen, 2, NameDoc), QStringLiteral("Посетитель торгов"));
            click(window, "BtnCancel");
        });
        const QString kindReason = QStringLiteral(" - Некорректный вид договора.");
        // Both rows without a kind are listed, also the one the default has filled; the third row
        // has nothing to report.
        QCOMPARE(sheetRows(folder.filePath(QStringLiteral("kinds_Errors.xlsx")), 1, 3),
            QList<QStringList>(
                { { "Mk600789", "Имя из файла", kindReason }, { "aB600555", "Имя из файла", kindReason } }));
    }

    // Other writers make cells longer than the format holds: a refused row with such a text is
    // written into the error workbook cut to the limit, and every other refused row follows it.
    void overlongTextOfARefusedRowIsCutInTheErrorWorkbook()
    {
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        // Five thousand characters over the limit of the writer.
        const QString longName = QString(workbook::XlsxWriter::kMaxCellText + 5000, QChar(u'ж'));
        // The cells are written as raw XML, so that the overlong text gets into the workbook
        // whatever the writer's limit is.
        const auto cell = [](const char* reference, const QString& text) {
            return "<c r=\"" + QByteArray(reference) + "\" t=\"inlineStr\"><is><t>" + text.toUtf8()
                + "</t></is></c>";
        };
        testsupport::WorkbookParts parts;
        // The data starts at row 2, below the place of the captions. Neither 999 nor 998 is a
        // consignee of the exchange, so both rows are refused.
        parts.sheetData = "<row r=\"2\">" + cell("A2", QStringLiteral("999")) + cell("B2", longName)
            + "<c r=\"C2\"><v>4</v></c></row><row r=\"3\">" + cell("A3", QStringLiteral("998"))
            + cell("B3", QStringLiteral("ООО «Другое»")) + "<c r=\"C3\"><v>2</v></c></row>";
        const QString book
            = testsupport::workbookPackage(parts).writeTo(folder.filePath(QStringLiteral("long.xlsx")));
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        files.answer(book);
        boxes.answer(platform::MsgResult::Ok);
        show([&](QDialog* window) {
            click(window, "BtnLoadExcel");
            click(window, "BtnCancel");
        });
        const QString errorBook = folder.filePath(QStringLiteral("long_Errors.xlsx"));
        // The note about the finished error workbook is the one box: cutting a text counts as no
        // failure.
        QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Сформирован файл ошибок. ") + errorBook });
        const QString notFound = QStringLiteral(
            " - Не удалось найти данного грузополучателя в списке доступных грузополучателей.");
        // The name keeps its beginning up to the limit exactly. The second row shows that writing
        // went on after the cut.
        QCOMPARE(sheetRows(errorBook, 1, 3),
            QList<QStringList>({ { "999", longName.left(workbook::XlsxWriter::kMaxCellText), notFound },
                { "998", QStringLiteral("ООО «Другое»"), notFound } }));
    }

    // A workbook that cannot be saved says why in the user's words.
    void saveFailureIsWordedInRussian_data()
    {
        // "picked" is the name chosen in the dialog, "folderInTheWay" a folder made beforehand, if
        // any, and "written" the file the message has to name.
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("folderInTheWay");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("reason");
        // The folder in the picked path is never created, and saving does not create it either.
        QTest::newRow("missing folder") << "нет такой/lot"
                                        << ""
                                        << "нет такой/lot.xlsx"
                                        << "папка для файла не найдена";
        // The obstacle carries the name with the extension added, so the clash arises at the file
        // written and not at the name picked.
        QTest::newRow("a folder in the way") << "lot"
                                             << "lot.xlsx"
                                             << "lot.xlsx"
                                             << "на месте файла находится папка с тем же именем";
    }

    void saveFailureIsWordedInRussian()
    {
        QFETCH(QString, picked);
        QFETCH(QString, folderInTheWay);
        QFETCH(QString, written);
        QFETCH(QString, reason);
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        if (!folderInTheWay.isEmpty())
            folder.makeFolder(folderInTheWay);
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        files.answer(folder.filePath(picked));
        // One answer for the one message. A folder of that name must not lead to the question
        // about replacing a file.
        boxes.answer(platform::MsgResult::Ok);
        show([&](QDialog* window) {
            // The first available consignee is current when the window opens, so it can be added
            // without selecting it. Without a consignee the export would not start.
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            click(window, "BtnSaveExcel");
            click(window, "BtnCancel");
        });
        // The message names the full path with ".xlsx" added, which the user has not typed.
        QCOMPARE(boxes.texts(),
            QStringList { QStringLiteral("Не удалось сохранить файл «%1»: %2")
                              .arg(QFileInfo(folder.filePath(written)).absoluteFilePath(), reason) });
    }

    // A workbook that cannot be read, or whose error workbook cannot be saved: one error box, and
    // the consignees added before stay on the list.
    void workbookFailuresKeepTheConsigneesAdded()
    {
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        const QString first = writeWorkbook(folder.filePath(QStringLiteral("first.xlsx")),
            { { "Zx600999", "2", "Собственные средства", "Договор поручения" } });
        // Plain text under a workbook's name, so reading it fails as a whole.
        const QString broken = folder.write(QStringLiteral("broken.xlsx"), "Zx600999;2;Склад\n");
        const QString partial = writeWorkbook(folder.filePath(QStringLiteral("partial.xlsx")),
            { { "Mk600789", "3", "Собственные средства", "Договор поручения" },
                { "999", "4", "Собственные средства", "Договор поручения" } });
        // A folder where the error workbook should go makes its saving fail, after the good row
        // has already been added.
        folder.makeFolder(QStringLiteral("partial_Errors.xlsx"));
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        files.answer(first).answer(broken).answer(partial);
        // One box for the unreadable file and one for the error workbook. The first load succeeds
        // silently.
        boxes.answer(platform::MsgResult::Ok, 2);
        const auto result = show([&](QDialog* window) {
            auto* chosen = named<QTableView>(*window, "cxGrid1DBTableView1");
            click(window, "BtnLoadExcel");
            QCOMPARE(chosen->model()->rowCount(), 1);
            click(window, "BtnLoadExcel");
            QCOMPARE(boxes.shown().size(), 1);
            // The failed load has left the consignee of the first file in place.
            QCOMPARE(chosen->model()->rowCount(), 1);
            click(window, "BtnLoadExcel");
            // «Комбинат питания» was added before the error workbook failed, and it stays.
            QCOMPARE(chosen->model()->rowCount(), 2);
            click(window, "BtnSaveCargo");
        });
        QCOMPARE(boxes.shown().size(), 2);
        for (const platform::MessageRequest& box : boxes.shown())
            QCOMPARE(box.icon, platform::MsgIcon::Error);
        // The second box is about writing the error workbook, not about reading the file picked.
        QVERIFY(boxes.texts().at(1).startsWith(QStringLiteral("Не удалось сохранить файл «")));
        QVERIFY(result);
        QCOMPARE(result->size(), 2);
        // In the order of loading: 604 from the first file, then 602, which comes earlier in the
        // exchange's own list.
        QCOMPARE(result->at(0).ID_FIRM, 604);
        QCOMPARE(result->at(1).ID_FIRM, 602);
    }

    // The name picked gets ".xlsx"; only the file written is asked about, once, and "Нет" saves
    // nothing. A lot without consignees asks nothing at all.
    void saveAsksAboutTheWorkbookWritten()
    {
        m_window->setWorkbooks(&m_workbooks);
        const testsupport::TempFolder folder;
        // Not a real workbook: the word inside shows later whether the file was overwritten.
        const QString book = folder.write(QStringLiteral("lot.xlsx"), "kept");
        folder.write(QStringLiteral("lot.txt"), "other");
        testsupport::MessageBoxScript boxes;
        testsupport::FileDialogScript files;
        // The extension ".txt" is replaced, so the file written is "lot.xlsx", although "lot.txt"
        // exists as well.
        const QString picked = folder.filePath(QStringLiteral("lot.txt"));
        // The empty name stands for a cancelled dialog. The first press below, with nothing
        // chosen, uses up no answer.
        files.answer(QString()).answer(picked).answer(picked);
        // "No" and "Yes" answer the question of the two later saves, and "OK" closes the report of
        // the one that went through.
        boxes.answer(platform::MsgResult::No)
            .answer(platform::MsgResult::Yes)
            .answer(platform::MsgResult::Ok);
        show([&](QDialog* window) {
            click(window, "BtnSaveExcel"); // nothing chosen: no dialog
            QTest::mouseClick(named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            click(window, "BtnSaveExcel"); // cancelled
            click(window, "BtnSaveExcel"); // "Нет"
            // Read between the two saves, as the next press does replace the file.
            QCOMPARE(folder.read(QStringLiteral("lot.xlsx")), QByteArray("kept"));
            click(window, "BtnSaveExcel"); // "Да"
            click(window, "BtnCancel");
        });
        const QString question = QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(book);
        // Two questions from two saves: each save asks once, about the workbook and not about the
        // name picked.
        QCOMPARE(boxes.texts(), QStringList({ question, question, QStringLiteral("Файл сохранен ") + book }));
        QCOMPARE(boxes.shown().at(0).buttons, platform::MsgButtons::YesNo);
        // The old word is gone and the workbook holds the one consignee added, read from below the
        // captions.
        QCOMPARE(sheetRows(book, 2, 2),
            QList<QStringList>({ { "600123456", QStringLiteral("ОАО «Хлебозавод №1»") } }));
        // The file actually picked in the dialog is not touched.
        QCOMPARE(folder.read(QStringLiteral("lot.txt")), QByteArray("other"));
    }

    void exchangeFailureShowsNoWindow()
    {
        // Points the module at an address where no exchange answers, so the request made on
        // opening fails.
        m_dataMod->setLoaderAddress(QUrl(QStringLiteral("http://127.0.0.1:1/soap/Idorv_Loader")));
        // Called directly and not through show, whose driver would look for a window that never
        // opens. The exception reaches the caller, who has to deal with it.
        QVERIFY_THROWS_EXCEPTION(soap::SoapError,
            m_window->ShowForLot(kLot, QStringLiteral("т"), QStringLiteral("21.12.2026 10:00")));
        QVERIFY(!m_window->isVisible());
    }
};

HV_TEST_MAIN(TestFirmsCargo)
#include "tst_firmscargo.moc"
