// Workbook files: the kind told by content, the file bound, and writing with libxlsxwriter.
#include "support/TempFolder.h"
#include "support/TestMain.h"

#include "PackageBuilder.h"
#include "WorkbookFailure.h"
#include "XlsBuilder.h"

#include "platform/Settings.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookFile.h"
#include "workbook/XlsxWriter.h"
#include "workbook/ZipArchive.h"

#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Gives an empty string when the read succeeds, so comparing it with a message also fails if no
// error was thrown.
QString failureOf(const QString& path, workbook::ReadLimits limits = {})
{
    return testsupport::workbookFailure([&] { workbook::readFirstSheet(path, limits); });
}

// The signature and 504 zeros fill the 512-byte header, and the body begins at the first sector.
// The header has no usable tables, so such a file can be recognised but not read as a workbook.
QByteArray compoundFile(const QByteArray& body)
{
    return QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0') + body;
}

} // namespace

// Every test that needs files makes its own temporary folder, so tests share none. The two that
// change something process-wide, the settings and the umask, put it back before they end.
class TestWorkbookFile : public QObject {
    Q_OBJECT
private slots:
    // The rows cover what a wrongly chosen file can be: no workbook at all, an empty file, a
    // protected book and a damaged one. Each has a message of its own wording or file name, so a
    // mix-up of kinds shows.
    void kindByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("renamed text file")
            << "list.xlsx" << QByteArray("Регистрационный номер;Наименование\n")
            << QStringLiteral("Файл «list.xlsx» не является книгой Excel (.xlsx или .xls).");
        QTest::newRow("empty file") << "list.xls" << QByteArray()
                                    << QStringLiteral(
                                           "Файл «list.xls» не является книгой Excel (.xlsx или .xls).");
        QByteArray stream;
        // A zero after each letter gives the name in UTF-16, low byte first, the way compound-file
        // directories store names.
        for (const char c : QByteArrayView("EncryptedPackage"))
            stream.append(c).append('\0');
        QTest::newRow("password-protected xlsx")
            << "list.xlsx" << compoundFile(stream + QByteArray(2048, '\0'))
            << QStringLiteral("Книга Excel «list.xlsx» защищена паролем. "
                              "Сохраните ее без пароля и загрузите снова.");
        // The signature is right, but the body has neither the encrypted-package name nor a valid
        // structure, so the file counts as damaged and not as protected.
        QTest::newRow("broken compound file")
            << "list.xls" << compoundFile(QByteArray(4096, '\x01'))
            << QStringLiteral("Книга Excel «list.xls» повреждена и не может быть прочитана.");
    }
    void kindByContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const testsupport::TempFolder folder;
        QCOMPARE(failureOf(folder.write(name, bytes)), message);
    }

    void xlsxUnderAnyName()
    {
        const testsupport::TempFolder folder;
        testsupport::WorkbookParts parts;
        // An inline string carries its text in the cell, so the package needs no shared-string
        // part.
        parts.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>";
        const QString path
            = testsupport::workbookPackage(parts).writeTo(folder.filePath(QStringLiteral("list.xls")));
        // The package is a zip under an .xls name; reading the cell shows that the extension did
        // not choose the reader.
        QCOMPARE(workbook::readFirstSheet(path, {}).cell(1, 1), QStringLiteral("a"));
    }

    void oldXlsWorkbook()
    {
        const testsupport::TempFolder folder;
        const QString path = folder.write(QStringLiteral("list.xls"),
            testsupport::XlsBuilder()
                .text(1, 1, QStringLiteral("Регистрационный номер"))
                .number(2, 1, 190123456)
                .text(2, 2, QStringLiteral("ООО «Агро»"))
                .number(2, 3, 12.5)
                .date(4, 6, 46373)
                .bytes());
        // The expected texts show the conversions: a whole number gets no decimals, 12.5 keeps its
        // point, and serial 46373 under the date format becomes 17.12.2026. Row 3 has no cells and
        // reads as empty, yet the last row is still 4.
        const workbook::SheetText sheet = workbook::readFirstSheet(path, {});
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("Регистрационный номер"));
        QCOMPARE(sheet.cell(2, 1), QStringLiteral("190123456"));
        QCOMPARE(sheet.cell(2, 2), QStringLiteral("ООО «Агро»"));
        QCOMPARE(sheet.cell(2, 3), QStringLiteral("12.5"));
        QCOMPARE(sheet.cell(3, 1), QString());
        QCOMPARE(sheet.cell(4, 6), QStringLiteral("17.12.2026"));
        QCOMPARE(sheet.lastRow(), 4);
        // Told by its content under any name.
        const QString renamed
            = folder.write(QStringLiteral("list.xlsx"), folder.read(QStringLiteral("list.xls")));
        QCOMPARE(workbook::readFirstSheet(renamed, {}).cell(2, 2), QStringLiteral("ООО «Агро»"));
    }

    void oldXlsRefused()
    {
        const testsupport::TempFolder folder;
        const QString locked = folder.write(QStringLiteral("locked.xls"),
            testsupport::XlsBuilder().text(1, 1, QStringLiteral("x")).protectedByPassword().bytes());
        QCOMPARE(failureOf(locked),
            QStringLiteral(
                "Книга Excel «locked.xls» защищена паролем. Сохраните ее без пароля и загрузите снова."));
        testsupport::XlsBuilder many;
        // Eleven rows against a limit of ten: the smallest book that goes over it.
        for (int row = 1; row <= 11; ++row)
            many.number(row, 1, row);
        workbook::ReadLimits limits;
        limits.rows = 10;
        QCOMPARE(failureOf(folder.write(QStringLiteral("many.xls"), many.bytes()), limits),
            QStringLiteral("В книге Excel «many.xls» слишком много строк: допускается не более 10."));
    }

    // FreeXL reserves every cell a sheet declares, and an entry for every declared shared string, as
    // it opens a file: a file of a few kilobytes could make it take hundreds of megabytes. Such a
    // file is refused on its bytes, before FreeXL opens it.
    void oldXlsDeclaringTooMuch_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QString cells = QStringLiteral(
            "В книге Excel «big.xls» слишком много ячеек на листе: допускается не более 4000000.");
        using testsupport::XlsBuilder;
        // The builder declares the sheet up to its furthest cell, so one cell here means 65536 ×
        // 256 = 16777216 cells, above the bound of 4000000.
        QTest::newRow("one cell at the far corner") << XlsBuilder().number(65536, 256, 1).bytes() << cells;
        // The first sheet is tiny and the second is the large one: sheets that are not going to be
        // read must be checked as well.
        QTest::newRow("a further sheet declaring 65536 × 256")
            << XlsBuilder().text(1, 1, QStringLiteral("x")).emptySheet(65536, 256).bytes() << cells;
        // Far more rows than the format's 65536, so the row count cannot be assumed to be in range
        // before it is multiplied.
        QTest::newRow("a sheet declaring a billion rows of one column")
            << XlsBuilder().number(1, 1, 1).emptySheet(1'000'000'000, 1).bytes() << cells;
        // The product is 4294901760, more than a signed 32-bit number holds. Computed in one it
        // would come out as -65536 and slip under the bound.
        QTest::newRow("a sheet whose declared cells overflow 32 bits")
            << XlsBuilder().number(1, 1, 1).emptySheet(65536, 65535).bytes() << cells;
        // With no declared size to look at, the check has to find the extent from the cells
        // themselves.
        QTest::newRow("no dimensions record, the furthest cell far")
            << XlsBuilder().number(1, 1, 1).number(65536, 256, 2).withoutDimensions().bytes() << cells;
        // The same far cell, but the stream has to be followed through the mini stream's own table
        // to be found.
        QTest::newRow("in the mini stream")
            << XlsBuilder().number(65536, 256, 1).inMiniStream().bytes() << cells;
        // One above the bound, with a single string really in the table: the declared count alone
        // decides.
        QTest::newRow("more shared strings declared than the bound")
            << XlsBuilder().text(1, 1, QStringLiteral("x")).declaredStrings(1'000'001).bytes()
            << QStringLiteral("В книге Excel «big.xls» слишком много текстов: допускается не более 1000000.");
        QTest::newRow("a broken allocation table") << [] {
            QByteArray bytes = XlsBuilder().number(1, 1, 1).bytes();
            // After the 512-byte header comes the allocation table, and 8 bytes in is entry 2, the
            // stream's first sector. The new bytes read as 65536, a sector far past the end of the
            // file. The length of 4 is given because the bytes contain zeros.
            bytes.replace(512 + 8, 4, QByteArray("\x00\x00\x01\x00", 4)); // the stream leads far away
            return bytes;
        }() << QStringLiteral("Книга Excel «big.xls» повреждена и не может быть прочитана.");
    }
    void oldXlsDeclaringTooMuch()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // Keeps the point of the test: the files are small, so a refusal must come from what they
        // declare and not from their size.
        QVERIFY(bytes.size() < 16 * 1024);
        const testsupport::TempFolder folder;
        QCOMPARE(failureOf(folder.write(QStringLiteral("big.xls"), bytes)), message);
    }

    // The counterparts of the refused files: the same features within the bounds must still be
    // read.
    void oldXlsWithinTheBounds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        using testsupport::XlsBuilder;
        // 15625 × 256 is exactly 4000000, so the bound itself is allowed. With the one cell of the
        // first sheet the book declares 4000001, so the bound holds per sheet and not for the sum.
        QTest::newRow("a further sheet of just the bound")
            << XlsBuilder().text(1, 1, QStringLiteral("Грузополучатель")).emptySheet(15625, 256).bytes();
        QTest::newRow("in the mini stream")
            << XlsBuilder().text(1, 1, QStringLiteral("Грузополучатель")).inMiniStream().bytes();
        // The missing record alone is no reason to refuse a file when its cells lie near.
        QTest::newRow("no dimensions record")
            << XlsBuilder().text(1, 1, QStringLiteral("Грузополучатель")).withoutDimensions().bytes();
    }
    void oldXlsWithinTheBounds()
    {
        QFETCH(QByteArray, bytes);
        const testsupport::TempFolder folder;
        const QString path = folder.write(QStringLiteral("list.xls"), bytes);
        QCOMPARE(workbook::readFirstSheet(path, {}).cell(1, 1), QStringLiteral("Грузополучатель"));
    }

    void missingFile()
    {
        const testsupport::TempFolder folder;
        // Only the start is compared, since the rest of the message is not fixed by this test.
        QVERIFY(failureOf(folder.filePath(QStringLiteral("none.xlsx")))
                    .startsWith(QStringLiteral("Не удалось открыть файл «")));
    }

    void fileBoundFromTheSettings()
    {
        const testsupport::TempFolder folder;
        // The content is no workbook either, so the expected message also shows that the size is
        // checked before the kind.
        const QString path = folder.write(QStringLiteral("big.xlsx"), QByteArray(2000, 'x'));
        platform::Settings::set(platform::Setting::WorkbookFileBound, qint64(1000));
        const QString message = failureOf(path, workbook::ReadLimits::fromSettings(6));
        // Reset before the comparison: a failing QCOMPARE returns from the function at once, and
        // the small bound would stay in force for later tests.
        platform::Settings::resetToDefaults();
        QCOMPARE(message,
            QStringLiteral(
                "Книга Excel «big.xlsx» слишком велика: допускается не более 1000 байт в одной ее части."));
    }

    void writtenWorkbookReadsBack()
    {
        const testsupport::TempFolder folder;
        workbook::XlsxWriter book(folder.filePath(QStringLiteral("out.xlsx")));
        const int bold = book.addFormat({ QStringLiteral("Times New Roman"), 10, true, true, {} });
        const int number
            = book.addFormat({ QStringLiteral("Times New Roman"), 10, false, false, QStringLiteral("0.00") });
        book.writeText(1, 1, QStringLiteral("Заголовок"), bold);
        book.writeText(2, 3, QStringLiteral("12.5"), number);
        // Written without a format, and with two control characters. XML 1.0 does not allow \x01
        // at all, and parsers turn a bare \r into a line feed, so both must be escaped on writing
        // and restored on reading.
        book.writeText(3, 2, QStringLiteral("строка\rс\x01управляющими"));
        const QString path = book.save();
        QCOMPARE(path, folder.filePath(QStringLiteral("out.xlsx")));
        // The output is the only file in the folder, so saving has left no temporary file beside
        // it.
        QCOMPARE(folder.files(), QStringList { QStringLiteral("out.xlsx") });

        const workbook::SheetText sheet = workbook::readFirstSheet(path, {});
        QCOMPARE(sheet.cell(1, 1), QStringLiteral("Заголовок"));
        QCOMPARE(sheet.cell(2, 3), QStringLiteral("12.5"));
        QCOMPARE(sheet.cell(3, 2), QStringLiteral("строка\rс\x01управляющими"));
        QCOMPARE(sheet.lastRow(), 3);

        // Every cell is text, and the formats are there.
        const workbook::ZipArchive zip(
            folder.read(QStringLiteral("out.xlsx")), {}, QStringLiteral("out.xlsx"));
        // The sheet text read above does not tell a number from a text, so the parts themselves
        // are examined.
        const QByteArray sheetXml = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
        // All three cells refer to shared strings, including "12.5", which looks like a number.
        QCOMPARE(sheetXml.count("t=\"s\""), 3);
        const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml"));
        QVERIFY(styles.contains("formatCode=\"0.00\""));
        QVERIFY(styles.contains("<b/>"));
        // Two fonts of this size and name are expected, one for the bold format and one for the
        // plain one; each format above asks for the same name and size.
        QCOMPARE(styles.count("<sz val=\"10\"/>"), 2);
        QCOMPARE(styles.count("<name val=\"Times New Roman\"/>"), 2);
        QVERIFY(styles.contains("wrapText=\"1\""));
    }

    void saveReplacesAnExistingFile()
    {
        const testsupport::TempFolder folder;
        const QString path = folder.write(QStringLiteral("out.xlsx"), "old");
        workbook::XlsxWriter book(path);
        book.writeText(1, 1, QStringLiteral("new"));
        book.save();
        QCOMPARE(workbook::readFirstSheet(path, {}).cell(1, 1), QStringLiteral("new"));
        // The old file is replaced and not set aside under another name.
        QCOMPARE(folder.files(), QStringList { QStringLiteral("out.xlsx") });
    }

    // The workbook holds clients' names and numbers: it is as readable as the user's umask allows.
    void savedWorkbookFollowsTheUmask_data()
    {
        QTest::addColumn<uint>("umask");
        QTest::addColumn<uint>("permissions");
        // A new file starts from 0666 and loses the bits of the mask: 0666 without 022 is 0644,
        // without 027 it is 0640 and without 077 it is 0600.
        QTest::newRow("022") << 0022u << 0644u;
        QTest::newRow("027") << 0027u << 0640u;
        QTest::newRow("077") << 0077u << 0600u;
    }
    void savedWorkbookFollowsTheUmask()
    {
        QFETCH(uint, umask);
        QFETCH(uint, permissions);
        const testsupport::TempFolder folder;
        // The mask belongs to the whole process. The folder is made before the change, so only the
        // writer works under the tested mask.
        const mode_t previous = ::umask(mode_t(umask));
        // Restores the mask on every way out, including the early return of a failing QCOMPARE.
        const auto restore = qScopeGuard([&] { ::umask(previous); });
        workbook::XlsxWriter book(folder.filePath(QStringLiteral("out.xlsx")));
        book.writeText(1, 1, QStringLiteral("ООО «Агро»"));
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(book.save()).constData(), &info), 0);
        // The mode also holds the file type; 07777 keeps only the permission and special bits.
        QCOMPARE(uint(info.st_mode & 07777), permissions);
    }

    void unsavedWorkbookLeavesNothing()
    {
        const testsupport::TempFolder folder;
        {
            // The inner block destroys the writer without a save, so the folder is examined after
            // its clean-up has run.
            workbook::XlsxWriter book(folder.filePath(QStringLiteral("out.xlsx")));
            book.writeText(1, 1, QStringLiteral("dropped"));
        }
        QCOMPARE(folder.files(), QStringList());
    }

    void saveWhereNoFileCanBe()
    {
        const testsupport::TempFolder folder;
        const QString path = folder.uncreatablePath(QStringLiteral("out.xlsx"));
        // The writer is constructed inside the call as well, so the test accepts the error from
        // either step, construction or save.
        const QString message = testsupport::workbookFailure([&] {
            workbook::XlsxWriter book(path);
            book.save();
        });
        // Prints the actual message on failure, as a bare QVERIFY would show only the condition.
        QVERIFY2(
            message.startsWith(QStringLiteral("Не удалось сохранить файл «") + path), qPrintable(message));
    }

    // The reasons a user can act on are worded; any other keeps the system's text.
    void fileFailureWords_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << ENOENT << "папка для файла не найдена";
        QTest::newRow("a file where a folder is") << ENOTDIR << "папка для файла не найдена";
        QTest::newRow("no permission") << EACCES << "нет прав на запись в эту папку или в этот файл";
        QTest::newRow("read-only disk") << EROFS << "нет прав на запись в эту папку или в этот файл";
        QTest::newRow("a folder in the way") << EISDIR << "на месте файла находится папка с тем же именем";
        QTest::newRow("disk full") << ENOSPC << "на диске недостаточно места";
        QTest::newRow("quota") << EDQUOT << "на диске недостаточно места";
        QTest::newRow("file locked") << EBUSY << "файл занят другой программой";
        // The expected text comes from strerror at run time, so it matches whatever language the
        // system uses.
        QTest::newRow("any other") << EIO << QString::fromLocal8Bit(std::strerror(EIO));
    }

    void fileFailureWords()
    {
        QFETCH(int, error);
        QFETCH(QString, reason);
        QCOMPARE(workbook::messages::fileFailure(error), reason);
    }

    // A text longer than a cell holds is cut to the limit, never through a character.
    void fitToCell_data()
    {
        const qsizetype limit = workbook::XlsxWriter::kMaxCellText;
        // One character outside the basic plane, which takes two UTF-16 units in a QString.
        const QString pair = QStringLiteral("\U0001F33E");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("short") << "Склад"
                               << "Склад";
        // This row and the next pin the edge: exactly the limit stays whole, and one more unit is
        // cut.
        QTest::newRow("at the limit") << QString(limit, u'я') << QString(limit, u'я');
        QTest::newRow("over") << QString(limit + 1, u'я') << QString(limit, u'я');
        // The pair takes the last allowed unit and the one after it. A cut at the limit would
        // leave half of it, so the whole pair goes and the result is one unit shorter than the
        // limit.
        QTest::newRow("pair across the limit")
            << QString(limit - 1, u'я') + pair + QStringLiteral("я") << QString(limit - 1, u'я');
    }

    void fitToCell()
    {
        QFETCH(QString, text);
        QFETCH(QString, fitted);
        QCOMPARE(workbook::XlsxWriter::fitToCell(text), fitted);
    }
};

HV_TEST_MAIN(TestWorkbookFile)
#include "tst_workbookfile.moc"
