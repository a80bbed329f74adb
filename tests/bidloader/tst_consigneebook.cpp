// Consignee lists in workbooks: the rules of the import on small workbooks made at test time, the
// error workbook, the export and the round trip through both.
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include "PackageBuilder.h"
#include "WorkbookFailure.h"

#include "bidloader/consigneebook/ConsigneeExport.h"
#include "bidloader/consigneebook/ConsigneeFileNames.h"
#include "bidloader/consigneebook/ConsigneeImport.h"
#include "bidloader/consigneebook/ConsigneeVolume.h"
#include "bidloader/consigneebook/ContractKinds.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookFile.h"
#include "workbook/ZipArchive.h"

#include <tuple>

using namespace consigneebook;

// Lets a set of firm ids be a column of the importRules table.
Q_DECLARE_METATYPE(QSet<int>)

namespace {

// The tests' own copy of ids and wording. firmLists does not pass them to the import, so the
// expected 21 and 14 check what the import resolves by itself.
const ContractKind kAgency { 21, QStringLiteral("Договор поручения") };
const ContractKind kVisitor { 14, QStringLiteral("Посетитель торгов") };

// The two numbers after the registration number are the agency and visitor flags: 101 may have
// only the agency contract, 102 only the visitor one, 103 both. The contract rows of importRules
// depend on this split. Chosen firms and volume decimals are left for the caller to set.
ImportInput firmLists()
{
    ImportInput input;
    input.available = {
        { 101, QStringLiteral("ООО Агро"), QStringLiteral("190123456"), 1, 0, 1 },
        { 102, QStringLiteral("ОАО Зерно"), QStringLiteral("AB-77"), 0, 1, 2 },
        { 103, QStringLiteral("ЧУП Колос"), QStringLiteral("300"), 1, 1, 3 },
    };
    // Only ids 1 and 8 exist here; exportedWorkbook uses 0 and 5 as ids without a name.
    input.finance
        = { { QStringLiteral("Собственные средства"), 1 }, { QStringLiteral("Государственная закупка"), 8 } };
    return input;
}

// A chosen consignee with what the export writes of it.
CargoRecord exported(const QString& regNumber, const QString& name, std::optional<double> volume,
    const QString& location, std::optional<int> idFin, const QString& nameDoc)
{
    // Both tie lists must name the fields in the same order, since values are assigned by
    // position. Fields not listed, such as ID_FIRM, keep their initial values, so tests compare
    // these records by registration number.
    CargoRecord consignee;
    std::tie(consignee.REG_NUMBER, consignee.NAME_FIRM, consignee.CARGO_VALUE, consignee.LOCATION,
        consignee.ID_FIN, consignee.NAME_DOC)
        = std::tie(regNumber, name, volume, location, idFin, nameDoc);
    return consignee;
}

// A sheet row of inline strings; a cell written "#12.5" is the number 12.5.
QByteArray sheetRow(int number, const QStringList& cells)
{
    // Row numbers are those of the sheet and start at 1, with the header in row 1.
    QByteArray row = "<row r=\"" + QByteArray::number(number) + "\">";
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // The column letter comes from the index, so index 2 in row 3 gives C3. This holds for up
        // to 26 columns.
        const QByteArray reference = QByteArray(1, char('A' + i)) + QByteArray::number(number);
        // A number cell has no type attribute and its text goes in unescaped. An empty string
        // writes no cell at all, but the index still advances, so later cells keep their columns.
        if (cells[i].startsWith(QLatin1Char('#')))
            row += "<c r=\"" + reference + "\"><v>" + cells[i].mid(1).toUtf8() + "</v></c>";
        else if (!cells[i].isEmpty())
            row += "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                + cells[i].toHtmlEscaped().toUtf8() + "</t></is></c>";
    }
    return row + "</row>";
}

// Serves both as the header of the made workbooks and as the expected header of the exported one,
// so changing a word here changes what exportedWorkbook demands.
const QStringList kHeaderRow { QStringLiteral("Регистрационный номер"),
    QStringLiteral("Наименование грузополучателя"), QStringLiteral("Объем поставки"),
    QStringLiteral("Место поставки"), QStringLiteral("Источник финансирования"),
    QStringLiteral("Вид Договора") };

// A workbook of the header row and the given data rows, from row 2.
QString writeSheet(const testsupport::TempFolder& folder, const QString& name, const QList<QStringList>& rows)
{
    // The first data row, index 0, lands in sheet row 2. An empty list still produces a row
    // element, only without cells.
    testsupport::WorkbookParts parts;
    parts.sheetData = sheetRow(1, kHeaderRow);
    for (qsizetype i = 0; i < rows.size(); ++i)
        parts.sheetData += sheetRow(int(i) + 2, rows[i]);
    return testsupport::workbookPackage(parts).writeTo(folder.filePath(name));
}

// Joins reading and rules directly, without importConsigneeWorkbook, so a test sees the added
// records and the error rows themselves and no error workbook is involved.
ImportOutcome importRows(const QList<QStringList>& rows, const ImportInput& input)
{
    const testsupport::TempFolder folder;
    // The sheet is read while the temporary folder still exists; the outcome is returned by value
    // and outlives it.
    return applyImportRules(readConsigneeSheet(writeSheet(folder, QStringLiteral("lot.xlsx"), rows)), input);
}

// Each reason starts with its own " - ", so several can be joined without a separator. A bad
// volume or a repeated consignee keeps the row out, while a bad kind or financing source only
// leaves that field unset on a consignee that is still added.
const QString kBadVolume = QStringLiteral(" - Некорректный объем. Грузополучатель не добавлен");
const QString kBadKind = QStringLiteral(" - Некорректный вид договора.");
const QString kBadFinance = QStringLiteral(" - Некорректный источник финансирования.");
const QString kAlreadyChosen = QStringLiteral(" - Повторное добавление. Грузополучатель уже выбран.");

} // namespace

// The slots go from single rules on one row, through whole workbooks with their error file, to the
// export and a round trip, and end with the file name and rounding helpers. Each test that touches
// the disk makes its own temporary folder, so they do not depend on order.
class TestConsigneeBook : public QObject {
    Q_OBJECT
private slots:
    // One data row against the firm's lists. "added": the firm added (0: none); then what it got;
    // "reasons": the error row's reasons ("" when none was written).
    void importRules_data()
    {
        // The cells follow the order of kHeaderRow.
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QSet<int>>("chosen");
        // The number of decimals of the lot's unit; it decides which volumes round to zero and are
        // refused.
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("added");
        QTest::addColumn<double>("volume");
        // Here and in the next column 0 means "left unset", because the test reads a missing id as
        // 0.
        QTest::addColumn<int>("idFin");
        QTest::addColumn<int>("idDoc");
        QTest::addColumn<QString>("reasons");
        const QString own = QStringLiteral("Собственные средства");
        const QString agency = QStringLiteral("Договор поручения");
        const QString visitor = QStringLiteral("Посетитель торгов");
        const QString place = QStringLiteral("г. Минск");
        // The name given in the book differs from the one in the firm's list on purpose: an added
        // record must carry the list's name, an error row the book's.
        const auto row
            = [&](const QString& reg, const QString& volume, const QString& finance, const QString& kind) {
                  return QStringList { reg, QStringLiteral("имя в книге"), volume, place, finance, kind };
              };
        const QSet<int> none;
        QTest::newRow("volume typed 12,5")
            << row("190123456", "12,5", own, agency) << none << 0 << 101 << 12.5 << 1 << 21 << "";
        QTest::newRow("volume typed 12.5")
            << row("190123456", "12.5", own, agency) << none << 0 << 101 << 12.5 << 1 << 21 << "";
        // The leading # makes sheetRow write a number cell, so this takes another reading path
        // than the typed text above and must give the same 12.5.
        QTest::newRow("volume stored as the number 12.5")
            << row("190123456", "#12.5", own, agency) << none << 0 << 101 << 12.5 << 1 << 21 << "";
        QTest::newRow("volume with blanks around")
            << row("190123456", " 7 ", own, agency) << none << 0 << 101 << 7.0 << 1 << 21 << "";
        QTest::newRow("volume as text")
            << row("190123456", "двенадцать", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        // A blank inside the number is not accepted as a thousands separator, unlike blanks around
        // it.
        QTest::newRow("volume with thousands")
            << row("190123456", "1 200,5", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        QTest::newRow("volume empty")
            << row("190123456", "", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        QTest::newRow("volume negative")
            << row("190123456", "-3", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        // With no decimals 0.4 rounds to 0, and a volume that would become zero is refused.
        QTest::newRow("volume 0.4 of a whole unit")
            << row("190123456", "0,4", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        // Halves go to the even neighbour: 0.5 becomes 0 and is refused, while 1.5 in the next row
        // becomes 2 and passes.
        QTest::newRow("volume 0.5 rounds to even 0")
            << row("190123456", "0.5", own, agency) << none << 0 << 0 << 0.0 << 0 << 0 << kBadVolume;
        // Rounding only decides whether the volume is accepted; the record keeps the unrounded
        // 1.5.
        QTest::newRow("volume 1.5 of a whole unit")
            << row("190123456", "1.5", own, agency) << none << 0 << 101 << 1.5 << 1 << 21 << "";
        QTest::newRow("volume 0.4 of a unit with 4 decimals")
            << row("190123456", "0.4", own, agency) << none << 4 << 101 << 0.4 << 1 << 21 << "";
        // 0.00004 is 0.4 of the smallest step, 0.0001, so it rounds to zero even with four
        // decimals.
        QTest::newRow("volume 0.00004 of a unit with 4 decimals")
            << row("190123456", "0.00004", own, agency) << none << 4 << 0 << 0.0 << 0 << 0 << kBadVolume;
        // Matching ignores case, but the record must get the list's spelling AB-77, which
        // importRules checks.
        QTest::newRow("registration number in other case")
            << row("ab-77", "5", own, visitor) << none << 0 << 102 << 5.0 << 1 << 14 << "";
        // The trailing character is a no-break space, which has to be trimmed like an ordinary
        // blank.
        QTest::newRow("registration number with blanks around") << row(QStringLiteral(" 300\u00A0"), "5", own,
            visitor) << none << 0 << 103 << 5.0 << 1 << 14 << "";
        QTest::newRow("registration number stored as a number")
            << row("#190123456", "5", own, agency) << none << 0 << 101 << 5.0 << 1 << 21 << "";
        QTest::newRow("contract kind in lower case with two blanks")
            << row("190123456", "5", own, QStringLiteral("договор  поручения")) << none << 0 << 101 << 5.0
            << 1 << 21 << "";
        QTest::newRow("contract kind with no-break space and line break")
            << row("300", "5", own, QStringLiteral("ПОСЕТИТЕЛЬ\u00A0торгов\n")) << none << 0 << 103 << 5.0
            << 1 << 14 << "";
        // Kinds still match when their blanks are missing altogether, not just when they are
        // doubled or of another sort.
        QTest::newRow("contract kind without blanks")
            << row("300", "5", own, QStringLiteral("договорпоручения")) << none << 0 << 103 << 5.0 << 1 << 21
            << "";
        // The kind itself is known, but firm 102 has no agency flag. The consignee is added
        // without a contract and the row is reported.
        QTest::newRow("contract kind the consignee is not offered")
            << row("AB-77", "5", own, QStringLiteral("договор  поручения")) << none << 0 << 102 << 5.0 << 1
            << 0 << kBadKind;
        QTest::newRow("contract kind empty")
            << row("AB-77", "5", own, "") << none << 0 << 102 << 5.0 << 1 << 0 << kBadKind;
        QTest::newRow("financing source in other case")
            << row("190123456", "5", QStringLiteral("государственная ЗАКУПКА"), agency) << none << 0 << 101
            << 5.0 << 8 << 21 << "";
        QTest::newRow("financing source unknown") << row("190123456", "5", QStringLiteral("Кредит"), agency)
                                                  << none << 0 << 101 << 5.0 << 0 << 21 << kBadFinance;
        // Fixes the order of the joined reasons: financing source first, then contract kind.
        QTest::newRow("both reasons on one row")
            << row("AB-77", "5", QStringLiteral("Кредит"), agency) << none << 0 << 102 << 5.0 << 0 << 0
            << kBadFinance + kBadKind;
        QTest::newRow("consignee not available")
            << row("999", "5", own, agency) << none << 0 << 0 << 0.0 << 0 << 0
            << QStringLiteral(
                   " - Не удалось найти данного грузополучателя в списке доступных грузополучателей.");
        QTest::newRow("registration number empty")
            << row("", "5", own, agency) << none << 0 << 0 << 0.0 << 0 << 0
            << QStringLiteral(" - Не заполнен регистрационный номер грузополучателя.");
        // Both identifying cells must be blank for a row to be skipped silently. In the row above
        // the name is filled in, so the missing number is reported.
        QTest::newRow("registration number and name blank: skipped")
            << QStringList { QStringLiteral(" "), QStringLiteral("\u00A0"), "5", place, own, agency } << none
            << 0 << 0 << 0.0 << 0 << 0 << "";
        // The volume is bad as well, yet only the repetition is reported: the check for chosen
        // firms comes first and ends the row.
        QTest::newRow("consignee already chosen") << row("190123456", "abc", own, agency) << QSet<int> { 101 }
                                                  << 0 << 0 << 0.0 << 0 << 0 << kAlreadyChosen;
    }
    void importRules()
    {
        QFETCH(QStringList, cells);
        QFETCH(QSet<int>, chosen);
        QFETCH(int, decimals);
        QFETCH(int, added);
        QFETCH(double, volume);
        QFETCH(int, idFin);
        QFETCH(int, idDoc);
        QFETCH(QString, reasons);
        ImportInput input = firmLists();
        input.chosenFirms = chosen;
        input.volumeDecimals = decimals;
        const ImportOutcome outcome = importRows({ cells }, input);
        // No reasons expected means no error row at all, not an error row with an empty text.
        if (reasons.isEmpty()) {
            QCOMPARE(outcome.errors.size(), 0);
        } else {
            QCOMPARE(outcome.errors.size(), 1);
            // The # is only a mark for sheetRow and never reaches the workbook, so it is removed
            // before comparing.
            QCOMPARE(outcome.errors[0].regNumber,
                cells[0].startsWith(QLatin1Char('#')) ? cells[0].mid(1) : cells[0]);
            QCOMPARE(outcome.errors[0].name, cells[1]);
            QCOMPARE(outcome.errors[0].reasons, reasons);
        }
        QCOMPARE(outcome.added.size(), added ? 1 : 0);
        // Rows that add nothing end here; below, the first added record is read, and it would not
        // exist.
        if (!added)
            return;
        const CargoRecord& c = outcome.added[0];
        // The result is dereferenced without a check, so a nonzero "added" in the table has to be
        // one of the ids in firmLists.
        const AvailableConsignee& from = *std::find_if(input.available.begin(), input.available.end(),
            [&](const AvailableConsignee& a) { return a.ID_FIRM_CLIENT == added; });
        QCOMPARE(c.ID_FIRM, added);
        QCOMPARE(c.NAME_FIRM, from.CLIENT_NAME);
        QCOMPARE(c.REG_NUMBER, from.REG_NUMBER);
        QCOMPARE(c.IS_AGENCY_OK, from.IS_AGENCY);
        QCOMPARE(c.IS_VISITOR_OK, from.IS_VISITOR);
        QCOMPARE(c.Row_num, from.Row_Num);
        QCOMPARE(c.LOCATION, QStringLiteral("г. Минск"));
        // An added consignee must have a volume, hence the plain dereference. QCOMPARE compares
        // doubles with a small relative tolerance.
        QCOMPARE(*c.CARGO_VALUE, volume);
        QCOMPARE(c.ID_FIN.value_or(0), idFin);
        QCOMPARE(c.ID_DOC.value_or(0), idDoc);
        // The expected name is the fixed wording, not the cell's: "договор  поручения" with two
        // blanks must be stored as "Договор поручения".
        QCOMPARE(c.NAME_DOC, idDoc == 21 ? kAgency.text : idDoc == 14 ? kVisitor.text : QString());
    }

    // Covers what depends on several rows together: a blank row in between, and a consignee
    // repeated within the same book.
    void rowsOfOneWorkbook()
    {
        const QString own = QStringLiteral("Собственные средства");
        // The third row repeats 300, which was not chosen beforehand, so the import has to count
        // what it has just added. The blank second row must neither stop the import nor be
        // reported.
        const ImportOutcome outcome = importRows(
            {
                { "300", "first", "1", "a", own, "Посетитель торгов" },
                {},
                { "300", "second", "2", "b", own, "Посетитель торгов" },
                { "190123456", "third", "3", QString(201, QLatin1Char('x')), own, "Договор поручения" },
            },
            firmLists());
        QCOMPARE(outcome.added.size(), 2);
        QCOMPARE(outcome.added[0].ID_FIRM, 103);
        QCOMPARE(outcome.added[1].ID_FIRM, 101);
        QCOMPARE(outcome.added[1].LOCATION, QString()); // too long for its field: left empty and reported
        // Three filled rows give two added and two errors, because the last one counts in both:
        // its location has 201 characters, one over the limit.
        QCOMPARE(outcome.errors.size(), 2);
        QCOMPARE(outcome.errors[0].name, QStringLiteral("second"));
        QCOMPARE(outcome.errors[0].reasons, kAlreadyChosen);
        QCOMPARE(outcome.errors[1].reasons,
            QStringLiteral(" - Слишком длинное место поставки (более 200 знаков)."));
    }

    void errorWorkbookBesideTheSource()
    {
        const testsupport::TempFolder folder;
        // The first row stops after the volume; the missing cells do not matter, since the unknown
        // number already rules it out. The second row is added and also reported.
        const QString source = writeSheet(folder, QStringLiteral("lot.xlsx"),
            { { "999", "нет такого", "1" },
                { "190123456", "Агро", "5", "a", "Кредит", "Договор поручения" } });
        QList<int> appended;
        const QString errors = importConsigneeWorkbook(
            source, firmLists(), [&](const CargoRecord& c) { appended.append(c.ID_FIRM); });
        // The callback runs for added consignees only, so the unknown 999 must not show up here.
        QCOMPARE(appended, QList<int> { 101 });
        QCOMPARE(errors, folder.filePath(QStringLiteral("lot_Errors.xlsx")));
        QCOMPARE(errorWorkbookMessage(errors), QStringLiteral("Сформирован файл ошибок. ") + errors);
        const workbook::SheetText sheet = workbook::readFirstSheet(errors, {});
        // The error workbook has no header: two errors fill exactly rows 1 and 2, in the order of
        // the source.
        QCOMPARE(sheet.lastRow(), 2);
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("999"));
        QCOMPARE(sheet.cell(1, 2), QStringLiteral("нет такого"));
        QCOMPARE(sheet.cell(1, 3),
            QStringLiteral(
                " - Не удалось найти данного грузополучателя в списке доступных грузополучателей."));
        QCOMPARE(sheet.cell(2, 1), QStringLiteral("190123456"));
        QCOMPARE(sheet.cell(2, 3), kBadFinance);
    }

    void noErrorWorkbookWithoutErrors()
    {
        const testsupport::TempFolder folder;
        const QString source = writeSheet(folder, QStringLiteral("lot.xlsx"),
            { { "190123456", "Агро", "5", "a", "Собственные средства", "Договор поручения" } });
        int appended = 0;
        // An empty path is the sign that no error workbook was made; callers can tell the two
        // outcomes apart by it.
        QCOMPARE(
            importConsigneeWorkbook(source, firmLists(), [&](const CargoRecord&) { ++appended; }), QString());
        QCOMPARE(appended, 1);
        // Nothing but the source may remain, so an empty error file would fail here.
        QCOMPARE(folder.files(), QStringList { QStringLiteral("lot.xlsx") });
    }

    void unreadableWorkbookAddsNothing()
    {
        const testsupport::TempFolder folder;
        // Plain text under an .xlsx name: reading has to fail before the first callback, so the
        // lot is not left half filled.
        const QString source = folder.write(QStringLiteral("lot.xlsx"), "190123456;Агро;5\n");
        int appended = 0;
        QVERIFY_THROWS_EXCEPTION(workbook::WorkbookError,
            importConsigneeWorkbook(source, firmLists(), [&](const CargoRecord&) { ++appended; }));
        QCOMPARE(appended, 0);
    }

    // The error workbook cannot be saved (a folder stands where it goes): the rows added stay added.
    void errorWorkbookThatCannotBeSaved()
    {
        const testsupport::TempFolder folder;
        const QString source = writeSheet(folder, QStringLiteral("lot.xlsx"),
            { { "190123456", "Агро", "5", "a", "Кредит", "Договор поручения" } });
        // The folder takes the very name that errorWorkbookPath gives for lot.xlsx, which makes
        // the save fail.
        folder.makeFolder(QStringLiteral("lot_Errors.xlsx"));
        int appended = 0;
        const QString message = testsupport::workbookFailure(
            [&] { importConsigneeWorkbook(source, firmLists(), [&](const CargoRecord&) { ++appended; }); });
        QVERIFY(message.startsWith(QStringLiteral("Не удалось сохранить файл «")));
        // The callback has already run when the save fails, so a caller that gets this exception
        // must not conclude that nothing was added.
        QCOMPARE(appended, 1);
        // The failed save must leave no partial or temporary file behind.
        QCOMPARE(folder.files(), QStringList { QStringLiteral("lot.xlsx") });
    }

    void exportedWorkbook()
    {
        const testsupport::TempFolder folder;
        const ImportInput lists = firmLists();
        // The second record has no volume and financing id 0, the third has id 5, which is not in
        // the list. These must come out as empty cells, not as "0" or a bare id.
        const QString path = writeConsigneeWorkbook(folder.filePath(QStringLiteral("lot.xlsx")),
            {
                exported("190123456", "ООО Агро", 12.5, "г. Минск", 8, "Договор поручения"),
                exported("AB-77", "ОАО Зерно", std::nullopt, "", 0, ""),
                exported("300", "ЧУП Колос", 1234567.0001, "Брест", 5, "Посетитель торгов"),
            },
            lists.finance);
        QCOMPARE(path, folder.filePath(QStringLiteral("lot.xlsx")));
        QCOMPARE(savedMessage(path), QStringLiteral("Файл сохранен ") + path);
        const workbook::SheetText sheet = workbook::readFirstSheet(path, {});
        // Sheet cells are counted from 1 and the lists from 0, hence the shift by one.
        for (int column = 1; column <= 6; ++column)
            QCOMPARE(sheet.cell(1, column), kHeaderRow[column - 1]);
        const QStringList first { "190123456", "ООО Агро", "12.5", "г. Минск", "Государственная закупка",
            "Договор поручения" };
        const QStringList second { "AB-77", "ОАО Зерно", "", "", "", "" };
        // The value is written with all its digits; the two-decimal format of the column must not
        // shorten it to 1234567.00.
        const QStringList third { "300", "ЧУП Колос", "1234567.0001", "Брест", "", "Посетитель торгов" };
        for (int column = 1; column <= 6; ++column) {
            QCOMPARE(sheet.cell(2, column), first[column - 1]);
            QCOMPARE(sheet.cell(3, column), second[column - 1]);
            QCOMPARE(sheet.cell(4, column), third[column - 1]);
        }
        QCOMPARE(sheet.lastRow(), 4);

        // Every cell is text; headers bold and wrapped, data regular, the volume with two decimals.
        const workbook::ZipArchive zip(
            folder.read(QStringLiteral("lot.xlsx")), {}, QStringLiteral("lot.xlsx"));
        // The raw XML is examined from here on, because the sheet reader returns only text and
        // shows neither cell types nor styles.
        const QByteArray sheetXml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
        // Cells marked t="s" refer to shared strings. A number cell would add a value without that
        // mark and make the two counts differ.
        QCOMPARE(sheetXml.count("<v>"), sheetXml.count("t=\"s\"")); // the empty cells hold no value
        const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml"));
        // Two fonts are expected, one regular and one bold, with the same face and size; that is
        // why these counts are 2 and the bold mark occurs once.
        QCOMPARE(styles.count("<name val=\"Times New Roman\"/>"), 2);
        QCOMPARE(styles.count("<sz val=\"10\"/>"), 2);
        QCOMPARE(styles.count("<b/>"), 1);
        QVERIFY(styles.contains("formatCode=\"0.00\""));
        QVERIFY(styles.contains("wrapText=\"1\""));
    }

    void roundTrip()
    {
        const testsupport::TempFolder folder;
        ImportInput lists = firmLists();
        // The kinds agree with the flags in firmLists, otherwise the import would report errors.
        // The locations hold commas and a line break, which must survive the file. In binary 2.1 +
        // 0.2 gives 2.3000000000000003, so the third volume shows how digits are cut on writing.
        const QList<CargoRecord> chosen {
            exported("190123456", "ООО Агро", 12.5, "г. Минск", 8, "Договор поручения"),
            exported("AB-77", "ОАО Зерно", 3, "Брест, ул. Мира, 1", 1, "Посетитель торгов"),
            exported("300", "ЧУП Колос", 2.1 + 0.2, "Гомель\nсклад 2", 1, "Договор поручения"),
        };
        const QString path
            = writeConsigneeWorkbook(folder.filePath(QStringLiteral("lot.xlsx")), chosen, lists.finance);

        // Into a fresh lot: the same consignees.
        QList<CargoRecord> added;
        // The import runs inside the macro and fills "added" through the callback, so the checks
        // below rely on this statement coming first.
        QCOMPARE(
            importConsigneeWorkbook(path, lists, [&](const CargoRecord& c) { added.append(c); }), QString());
        QCOMPARE(added.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(added[i].REG_NUMBER, chosen[i].REG_NUMBER);
            QCOMPARE(*added[i].CARGO_VALUE, i == 2 ? 2.3 : *chosen[i].CARGO_VALUE); // 15 digits written
            QCOMPARE(added[i].LOCATION, chosen[i].LOCATION);
            QCOMPARE(added[i].ID_FIN, chosen[i].ID_FIN);
            QCOMPARE(added[i].NAME_DOC, chosen[i].NAME_DOC);
        }

        // Into the same lot: every row reported once, nothing added.
        lists.chosenFirms = { 101, 102, 103 };
        // Without this the three records of the first pass would still be here and the check for
        // an empty list would fail.
        added.clear();
        const QString errors
            = importConsigneeWorkbook(path, lists, [&](const CargoRecord& c) { added.append(c); });
        QVERIFY(added.isEmpty());
        const workbook::SheetText sheet = workbook::readFirstSheet(errors, {});
        // One error row per consignee and no header, so record i is found in row i + 1.
        QCOMPARE(sheet.lastRow(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(sheet.cell(i + 1, 1), chosen[i].REG_NUMBER);
            QCOMPARE(sheet.cell(i + 1, 2), chosen[i].NAME_FIRM);
            QCOMPARE(sheet.cell(i + 1, 3), kAlreadyChosen);
        }
    }

    void fileNames_data()
    {
        // The path as picked by the user; both other names are derived from it, and both end in
        // .xlsx whatever extension it had.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("exported");
        QTest::addColumn<QString>("errors");
        QTest::newRow("no extension") << "/d/lot"
                                      << "/d/lot.xlsx"
                                      << "/d/lot_Errors.xlsx";
        QTest::newRow("other extension") << "/d/lot.txt"
                                         << "/d/lot.xlsx"
                                         << "/d/lot_Errors.xlsx";
        QTest::newRow("xls") << "/d/lot.xls"
                             << "/d/lot.xlsx"
                             << "/d/lot_Errors.xlsx";
        QTest::newRow("xlsx") << "/d/lot.xlsx"
                              << "/d/lot.xlsx"
                              << "/d/lot_Errors.xlsx";
        // Only the part after the last dot counts as the extension, so ".2026" stays in the name.
        QTest::newRow("two dots") << "/d/lot.2026.xlsx"
                                  << "/d/lot.2026.xlsx"
                                  << "/d/lot.2026_Errors.xlsx";
        // A dot in the folder's name must not be taken for the start of an extension, or the path
        // would be cut to "/d.xlsx".
        QTest::newRow("dot in a folder") << "/d.x/lot"
                                         << "/d.x/lot.xlsx"
                                         << "/d.x/lot_Errors.xlsx";
        // A dot at the start of the file name belongs to the name; treating it as an extension
        // would leave no name at all.
        QTest::newRow("hidden file") << "/d/.lot"
                                     << "/d/.lot.xlsx"
                                     << "/d/.lot_Errors.xlsx";
        // The bare dot is dropped, so the result does not become "lot..xlsx".
        QTest::newRow("trailing dot") << "/d/lot."
                                      << "/d/lot.xlsx"
                                      << "/d/lot_Errors.xlsx";
    }
    void fileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, exported);
        QFETCH(QString, errors);
        QCOMPARE(exportFileName(chosen), exported);
        QCOMPARE(errorWorkbookPath(chosen), errors);
    }

    // Checks the rounding helpers directly, at limits that the workbook rows do not reach.
    void volumeRounding()
    {
        QVERIFY(volumeRoundsToZero(0.4, 0));
        QVERIFY(volumeRoundsToZero(0.5, 0));
        QVERIFY(!volumeRoundsToZero(1.5, 0));
        // 0.00005001 is 0.5001 of the step 0.0001, just over the half, so it rounds up to one
        // step.
        QVERIFY(!volumeRoundsToZero(0.00005001, 4));
        QVERIFY(volumeRoundsToZero(-0.4, 0));
        // -2 does not round to zero, so a separate check of the sign has to refuse it.
        QVERIFY(!volumeAccepted(-2, 0));
        // The smallest volume that four decimals can express: exactly one step.
        QVERIFY(volumeAccepted(0.0001, 4));
    }
};

// As the class is defined in this .cpp file, its .moc must be included after it; otherwise the
// meta-object code would be missing when linking.
HV_TEST_MAIN(TestConsigneeBook)
#include "tst_consigneebook.moc"
