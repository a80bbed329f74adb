// The .xlsx reader on workbooks in the conventions of other writers, each made at test time from its
// XML parts, and on broken and hostile packages.
#include "support/TestMain.h"

#include "PackageBuilder.h"
#include "WorkbookFailure.h"

#include "workbook/WorkbookError.h"
#include "workbook/XlsxReader.h"

using testsupport::stylesWithFormats;
using testsupport::workbookPackage;
using testsupport::WorkbookParts;

namespace {

workbook::SheetText read(const QByteArray& bytes, workbook::ReadLimits limits = {})
{
    return workbook::readXlsx(bytes, limits, QStringLiteral("book.xlsx"));
}

workbook::SheetText readParts(const WorkbookParts& parts)
{
    return read(workbookPackage(parts).bytes());
}

// The message of the failure reading `bytes`, or "" when it was read.
QString failureOf(const QByteArray& bytes, workbook::ReadLimits limits = {})
{
    return testsupport::workbookFailure([&] { read(bytes, limits); });
}

WorkbookParts sheetParts(const QByteArray& sheetData, const QByteArray& sharedStrings = {})
{
    WorkbookParts parts;
    parts.sheetData = sheetData;
    parts.sharedStrings = sharedStrings;
    return parts;
}

const QString kDamaged = QStringLiteral("Книга Excel «book.xlsx» повреждена и не может быть прочитана.");

} // namespace

class TestXlsxReader : public QObject {
    Q_OBJECT
private slots:
    // One cell (A2) in each convention; styles: s=1 built-in date 14, s=2 custom "dd/mm/yyyy hh:mm",
    // s=3 time "h:mm:ss", s=4 custom number "0.00", s=5 "[h]:mm" elapsed, s=6 quoted text only.
    void cellKinds_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QByteArray>("workbookPr");
        QTest::addColumn<QString>("text");
        QTest::newRow("shared string")
            << QByteArray("<c r=\"A2\" t=\"s\"><v>1</v></c>")
            << QByteArray("<si><t>первая</t></si><si><t>Договор поручения</t></si>") << QByteArray()
            << QStringLiteral("Договор поручения");
        QTest::newRow("shared rich text, phonetic run left out")
            << QByteArray("<c r=\"A2\" t=\"s\"><v>0</v></c>")
            << QByteArray("<si><r><rPr><b/></rPr><t>Агро</t></r><r><t xml:space=\"preserve\"> Холдинг</t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>アグロ</t></rPh></si>")
            << QByteArray() << QStringLiteral("Агро Холдинг");
        QTest::newRow("inline string") << QByteArray("<c r=\"A2\" t=\"inlineStr\"><is><t>Минск</t></is></c>")
                                       << QByteArray() << QByteArray() << QStringLiteral("Минск");
        QTest::newRow("inline rich text") << QByteArray(
            "<c r=\"A2\" t=\"inlineStr\"><is><r><t>г. </t></r><r><rPr><i/></rPr><t>Брест</t></r></is></c>")
                                          << QByteArray() << QByteArray() << QStringLiteral("г. Брест");
        QTest::newRow("escaped control character")
            << QByteArray("<c r=\"A2\" t=\"inlineStr\"><is><t>a_x000D__x000A_b _x005F_x0041_</t></is></c>")
            << QByteArray() << QByteArray() << QStringLiteral("a\r\nb _x0041_");
        QTest::newRow("whole number") << QByteArray("<c r=\"A2\"><v>190123456</v></c>") << QByteArray()
                                      << QByteArray() << QStringLiteral("190123456");
        QTest::newRow("fraction") << QByteArray("<c r=\"A2\" t=\"n\"><v>12.5</v></c>") << QByteArray()
                                  << QByteArray() << QStringLiteral("12.5");
        QTest::newRow("binary fraction to 15 digits")
            << QByteArray("<c r=\"A2\"><v>0.30000000000000004</v></c>") << QByteArray() << QByteArray()
            << QStringLiteral("0.3");
        QTest::newRow("large number") << QByteArray("<c r=\"A2\"><v>1.5E+20</v></c>") << QByteArray()
                                      << QByteArray() << QStringLiteral("1.5E20");
        QTest::newRow("number under a number format") << QByteArray("<c r=\"A2\" s=\"4\"><v>3</v></c>")
                                                      << QByteArray() << QByteArray() << QStringLiteral("3");
        QTest::newRow("number under a quoted text format")
            << QByteArray("<c r=\"A2\" s=\"6\"><v>3</v></c>") << QByteArray() << QByteArray()
            << QStringLiteral("3");
        QTest::newRow("formula with cached number") << QByteArray("<c r=\"A2\"><f>B2*2</f><v>25</v></c>")
                                                    << QByteArray() << QByteArray() << QStringLiteral("25");
        QTest::newRow("formula with cached text")
            << QByteArray("<c r=\"A2\" t=\"str\"><f>B2&amp;\"x\"</f><v>12,5x</v></c>") << QByteArray()
            << QByteArray() << QStringLiteral("12,5x");
        QTest::newRow("formula without cached value")
            << QByteArray("<c r=\"A2\"><f>B2*2</f></c>") << QByteArray() << QByteArray() << QString();
        QTest::newRow("boolean true") << QByteArray("<c r=\"A2\" t=\"b\"><v>1</v></c>") << QByteArray()
                                      << QByteArray() << QStringLiteral("True");
        QTest::newRow("boolean false") << QByteArray("<c r=\"A2\" t=\"b\"><v>0</v></c>") << QByteArray()
                                       << QByteArray() << QStringLiteral("False");
        QTest::newRow("error value") << QByteArray("<c r=\"A2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>")
                                     << QByteArray() << QByteArray() << QStringLiteral("#DIV/0!");
        QTest::newRow("date") << QByteArray("<c r=\"A2\" s=\"1\"><v>46373</v></c>") << QByteArray()
                              << QByteArray() << QStringLiteral("17.12.2026");
        QTest::newRow("date and time, custom format")
            << QByteArray("<c r=\"A2\" s=\"2\"><v>46373.4375</v></c>") << QByteArray() << QByteArray()
            << QStringLiteral("17.12.2026 10:30:00");
        QTest::newRow("time of day") << QByteArray("<c r=\"A2\" s=\"3\"><v>0.75</v></c>") << QByteArray()
                                     << QByteArray() << QStringLiteral("18:00:00");
        QTest::newRow("elapsed time") << QByteArray("<c r=\"A2\" s=\"5\"><v>0.5</v></c>") << QByteArray()
                                      << QByteArray() << QStringLiteral("12:00:00");
        QTest::newRow("date before March 1900")
            << QByteArray("<c r=\"A2\" s=\"1\"><v>1</v></c>") << QByteArray() << QByteArray()
            << QStringLiteral("01.01.1900");
        QTest::newRow("1904 date system")
            << QByteArray("<c r=\"A2\" s=\"1\"><v>44911</v></c>") << QByteArray()
            << QByteArray("<workbookPr date1904=\"1\"/>") << QStringLiteral("17.12.2026");
        QTest::newRow("1904 date system, spelt true")
            << QByteArray("<c r=\"A2\" s=\"1\"><v>0</v></c>") << QByteArray()
            << QByteArray("<workbookPr date1904=\"true\"/>") << QStringLiteral("01.01.1904");
        QTest::newRow("date cell in ISO form")
            << QByteArray("<c r=\"A2\" t=\"d\"><v>2026-12-17T08:05:00</v></c>") << QByteArray()
            << QByteArray() << QStringLiteral("17.12.2026 08:05:00");
        QTest::newRow("date serial beyond the year 9999 stays a number")
            << QByteArray("<c r=\"A2\" s=\"1\"><v>3000000</v></c>") << QByteArray() << QByteArray()
            << QStringLiteral("3000000");
        QTest::newRow("prefixed elements")
            << QByteArray("<x:c r=\"A2\" t=\"inlineStr\"><x:is><x:t>с префиксом</x:t></x:is></x:c>")
            << QByteArray() << QByteArray() << QStringLiteral("с префиксом");
    }
    void cellKinds()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QByteArray, workbookPr);
        QFETCH(QString, text);
        WorkbookParts parts;
        parts.sheetData
            = "<row r=\"2\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + cell
            + "</row>";
        parts.sharedStrings = sharedStrings;
        parts.workbookPr = workbookPr;
        parts.styles = stylesWithFormats({ { 14, {} }, { 164, QStringLiteral("dd/mm/yyyy hh:mm") },
            { 21, {} }, { 165, QStringLiteral("0.00") }, { 166, QStringLiteral("[h]:mm") },
            { 167, QStringLiteral("\"дата\" 0") } });
        QCOMPARE(readParts(parts).cell(2, 1), text);
    }

    void rowsSkippingNumbersAndCellsWithoutReferences()
    {
        WorkbookParts parts;
        parts.sheetData = "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>b2</t></is></c></row>"
                          "<row r=\"7\"><c t=\"inlineStr\"><is><t>a7</t></is></c><c/>"
                          "<c t=\"inlineStr\"><is><t>c7</t></is></c></row>"
                          "<row><c r=\"A8\" t=\"inlineStr\"><is><t>a8</t></is></c></row>"
                          "<row r=\"40\" spans=\"1:3\"/>";
        const workbook::SheetText sheet = readParts(parts);
        QCOMPARE(sheet.lastRow(), 40);
        QCOMPARE(sheet.cell(2, 1), QString());
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("b2"));
        QCOMPARE(sheet.cell(5, 1), QString());
        QCOMPARE(sheet.cell(7, 1), QStringLiteral("a7"));
        QCOMPARE(sheet.cell(7, 3), QStringLiteral("c7"));
        QCOMPARE(sheet.cell(8, 1), QStringLiteral("a8"));
        QCOMPARE(sheet.rows().size(), size_t(3));
    }

    void rowsOutOfOrderAreReadInOrder()
    {
        WorkbookParts parts;
        parts.sheetData = "<row r=\"5\"><c r=\"C5\"><v>3</v></c><c r=\"A5\"><v>1</v></c></row>"
                          "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row>";
        const workbook::SheetText sheet = readParts(parts);
        QCOMPARE(sheet.rows().size(), size_t(2));
        QCOMPARE(sheet.rows()[0].number, 3);
        QCOMPARE(sheet.cell(5, 1), QStringLiteral("1"));
        QCOMPARE(sheet.cell(5, 3), QStringLiteral("3"));
    }

    // The first sheet is the one the workbook lists first, whatever the parts are called.
    void firstSheetThroughTheWorkbookRelationships()
    {
        const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
        const auto sheet = [&](const char* text) {
            return "<worksheet " + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + text
                + "</t></is></c></row></sheetData></worksheet>";
        };
        const QByteArray bytes
            = testsupport::PackageBuilder()
                  .part(QStringLiteral("_rels/.rels"),
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"a\" Type=\""
                          + rel + "/officeDocument\" Target=\"/book/main.xml\"/></Relationships>")
                  .part(QStringLiteral("book/main.xml"),
                      "<workbook " + ns + " xmlns:rel=\"" + rel
                          + "\"><sheets>"
                            "<sheet name=\"Chart\" sheetId=\"3\" rel:id=\"c\"/>"
                            "<sheet name=\"Second\" sheetId=\"2\" rel:id=\"s2\"/>"
                            "<sheet name=\"First\" sheetId=\"1\" rel:id=\"s1\"/></sheets></workbook>")
                  .part(QStringLiteral("book/_rels/main.xml.rels"),
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"s1\" Type=\""
                          + rel
                          + "/worksheet\" Target=\"sheets/sheet1.xml\"/>"
                            "<Relationship Id=\"s2\" Type=\""
                          + rel
                          + "/worksheet\" Target=\"../other/sheet2.xml\"/>"
                            "<Relationship Id=\"c\" Type=\""
                          + rel
                          + "/chartsheet\" Target=\"charts/c.xml\"/>"
                            "<Relationship Id=\"x\" Type=\""
                          + rel
                          + "/hyperlink\" Target=\"http://example.invalid\" TargetMode=\"External\"/>"
                            "</Relationships>")
                  .part(QStringLiteral("book/sheets/sheet1.xml"), sheet("sheet1"))
                  .part(QStringLiteral("OTHER/Sheet2.xml"), sheet("sheet2"))
                  .bytes();
        QCOMPARE(read(bytes).cell(1, 1), QStringLiteral("sheet2"));
    }

    void onlyTheColumnsAskedForAreKept()
    {
        WorkbookParts parts;
        parts.sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"G1\"><v>7</v></c></row>";
        workbook::ReadLimits limits;
        limits.columns = 6;
        const workbook::SheetText sheet = read(workbookPackage(parts).bytes(), limits);
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("1"));
        QCOMPARE(sheet.cell(1, 7), QString());
    }

    void brokenAndHostilePackages_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        WorkbookParts good;
        good.sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        const QByteArray whole = workbookPackage(good).bytes();
        QTest::newRow("truncated zip") << whole.left(whole.size() / 2) << kDamaged;
        QTest::newRow("zip cut inside its directory") << whole.left(whole.size() - 30) << kDamaged;

        QByteArray flipped = whole;
        const qsizetype sheetData = flipped.indexOf("xl/worksheets/sheet1.xml") + 30;
        flipped[sheetData] = char(flipped[sheetData] ^ 0x55);
        QTest::newRow("corrupt compressed data") << flipped << kDamaged;

        WorkbookParts external;
        external.sheet
            = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c>"
              "</row></sheetData></worksheet>";
        QTest::newRow("external entity") << workbookPackage(external).bytes() << kDamaged;
        WorkbookParts laughs;
        laughs.sheet
            = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
              "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
              "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is></c>"
              "</row></sheetData></worksheet>";
        QTest::newRow("internal entities") << workbookPackage(laughs).bytes() << kDamaged;
        QTest::newRow("malformed sheet XML")
            << workbookPackage(sheetParts("<row r=\"1\"><c r=\"A1\"><v>1</v></row>")).bytes() << kDamaged;
        QTest::newRow("shared string beyond the table") << workbookPackage(
            sheetParts("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"))
                                                               .bytes()
                                                        << kDamaged;
        QTest::newRow("row beyond the sheet")
            << workbookPackage(sheetParts("<row r=\"1048577\"><c><v>1</v></c></row>")).bytes() << kDamaged;
        QTest::newRow("column beyond the sheet")
            << workbookPackage(sheetParts("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")).bytes()
            << kDamaged;
        QTest::newRow("cell of another row")
            << workbookPackage(sheetParts("<row r=\"1\"><c r=\"A2\"><v>1</v></c></row>")).bytes() << kDamaged;
        QTest::newRow("package without a sheet")
            << testsupport::PackageBuilder()
                   .part(QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>")
                   .bytes()
            << kDamaged;
        QTest::newRow("a text document")
            << testsupport::PackageBuilder()
                   .part(QStringLiteral("_rels/.rels"),
                       "<Relationships><Relationship Id=\"r\" Type=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                       "</Relationships>")
                   .part(QStringLiteral("word/document.xml"), "<document><body/></document>")
                   .bytes()
            << QStringLiteral("Файл «book.xlsx» не является книгой Excel (.xlsx или .xls).");
        QTest::newRow("zip without a workbook")
            << testsupport::PackageBuilder().part(QStringLiteral("readme.txt"), "hello").bytes()
            << QStringLiteral("Файл «book.xlsx» не является книгой Excel (.xlsx или .xls).");
        // A spreadsheet program shows the first of two entries of one name, a reader of the last would
        // import another sheet than the broker sees: neither is trusted.
        const QByteArray otherSheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"
                                      "</sheetData></worksheet>";
        QTest::newRow("two entries of one name")
            << workbookPackage(good).part(QStringLiteral("xl/worksheets/sheet1.xml"), otherSheet).bytes()
            << kDamaged;
        QTest::newRow("two entries of one name in other capitals")
            << workbookPackage(good).part(QStringLiteral("XL/Worksheets/Sheet1.xml"), otherSheet).bytes()
            << kDamaged;
        WorkbookParts encrypted = good;
        encrypted.sheetPassword = "secret";
        QTest::newRow("encrypted entries")
            << workbookPackage(encrypted).bytes()
            << QStringLiteral(
                   "Книга Excel «book.xlsx» защищена паролем. Сохраните ее без пароля и загрузите снова.");
    }
    void brokenAndHostilePackages()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QCOMPARE(failureOf(bytes), message);
    }

    // A part that inflates beyond the bound is refused while it inflates, whatever its header says.
    void zipBomb()
    {
        WorkbookParts parts;
        parts.sheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + QByteArray(80 * 1024 * 1024, ' ');
        const QByteArray bomb = workbookPackage(parts).bytes();
        QVERIFY(bomb.size() < 1024 * 1024);
        QCOMPARE(failureOf(bomb),
            QStringLiteral("Книга Excel «book.xlsx» слишком велика: допускается не более 67108864 байт в "
                           "одной ее части."));

        // The declared size made small: the bound still holds for what comes out.
        QByteArray lying = bomb;
        const QByteArray name = "xl/worksheets/sheet1.xml";
        for (qsizetype at = lying.indexOf(name); at >= 0; at = lying.indexOf(name, at + 1)) {
            const bool central = lying.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4);
            const qsizetype size = central ? at - 46 + 24 : at - 30 + 22;
            if (central || lying.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4))
                lying.replace(size, 4, QByteArray("\x10\x00\x00\x00", 4));
        }
        QVERIFY(!failureOf(lying).isEmpty());
    }

    void hugeSharedStringTable()
    {
        WorkbookParts parts;
        parts.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        parts.sharedStrings = QByteArray("<si><t>x</t></si>").repeated(1000001);
        QCOMPARE(failureOf(workbookPackage(parts).bytes()),
            QStringLiteral("В книге Excel «book.xlsx» слишком много текстов: допускается не более 1000000."));
    }

    void tooManyRows()
    {
        WorkbookParts parts;
        for (int row = 1; row <= 11; ++row)
            parts.sheetData += "<row r=\"" + QByteArray::number(row) + "\"><c><v>1</v></c></row>";
        workbook::ReadLimits limits;
        limits.rows = 10;
        QCOMPARE(failureOf(workbookPackage(parts).bytes(), limits),
            QStringLiteral("В книге Excel «book.xlsx» слишком много строк: допускается не более 10."));
    }
};

HV_TEST_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
