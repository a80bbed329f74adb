// A lot's consignee list of 10,000 rows, written and read as the consignee form does:
// - export (header, three formats, six text cells a row) against the same cells written by bare
//   libxlsxwriter calls from ready UTF-8 texts: the floor of writing that workbook;
// - import (reading the first sheet as text, matching every row against 10,000 available
//   consignees, all rows taken, so no error workbook) against a bare pass of minizip and
//   QXmlStreamReader over the same workbook's sheet and its shared strings, every token read and
//   nothing kept: the floor of reading it.
// Interleaved after a warm-up; files in a temporary folder.
#include "BenchCompare.h"

#include "bidloader/consigneebook/ConsigneeExport.h"
#include "bidloader/consigneebook/ConsigneeImport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <vector>

namespace {

constexpr int kRows = 10000;

struct Lists {
    QList<CargoRecord> chosen;
    consigneebook::ImportInput input;
};

Lists makeLists()
{
    const QString kinds[] = { QStringLiteral("Договор поручения"), QStringLiteral("Посетитель торгов") };
    Lists lists;
    lists.input.finance
        = { { QStringLiteral("Собственные средства"), 1 }, { QStringLiteral("Государственная закупка"), 8 } };
    lists.input.volumeDecimals = 4;
    for (int i = 0; i < kRows; ++i) {
        const QString reg = QString::number(190000000 + i * 7);
        const QString name = QStringLiteral("ООО «Агрокомбинат %1»").arg(i);
        lists.input.available.append({ 1000 + i, name, reg, 1, 1, i });
        CargoRecord chosen;
        chosen.REG_NUMBER = reg;
        chosen.NAME_FIRM = name;
        chosen.CARGO_VALUE = 10.5 + i % 300 * 0.25;
        chosen.LOCATION = QStringLiteral("Минская обл., г. Борисов, ул. Заводская, %1").arg(i % 90);
        chosen.ID_FIN = i % 2 ? 1 : 8;
        chosen.NAME_DOC = kinds[i % 2];
        lists.chosen.append(chosen);
    }
    return lists;
}

// The same cells by bare libxlsxwriter calls, from texts already in UTF-8.
struct BareRow {
    QByteArray cells[6];
};

void writeBare(const char* path, const std::vector<BareRow>& rows, const QByteArray (&headers)[6])
{
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* header = workbook_add_format(book);
    format_set_font_name(header, "Times New Roman");
    format_set_font_size(header, 10);
    format_set_bold(header);
    format_set_text_wrap(header);
    lxw_format* data = workbook_add_format(book);
    format_set_font_name(data, "Times New Roman");
    format_set_font_size(data, 10);
    lxw_format* volume = workbook_add_format(book);
    format_set_font_name(volume, "Times New Roman");
    format_set_font_size(volume, 10);
    format_set_num_format(volume, "0.00");
    for (lxw_col_t c = 0; c < 6; ++c)
        worksheet_write_string(sheet, 0, c, headers[c].constData(), header);
    lxw_row_t r = 1;
    for (const BareRow& row : rows) {
        for (lxw_col_t c = 0; c < 6; ++c)
            worksheet_write_string(sheet, r, c, row.cells[c].constData(), c == 2 ? volume : data);
        ++r;
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("bare libxlsxwriter failed");
}

// Every token of one part of the package.
qint64 tokensOf(unzFile zip, const char* part)
{
    if (unzLocateFile(zip, part, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        qFatal("no %s", part);
    QByteArray xml;
    char buffer[64 * 1024];
    for (int n = 0; (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0;)
        xml.append(buffer, n);
    unzCloseCurrentFile(zip);
    QXmlStreamReader reader(xml);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}

qint64 bareRead(const QString& path)
{
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        qFatal("cannot open %s", qPrintable(path));
    const qint64 tokens = tokensOf(zip, "xl/sharedStrings.xml") + tokensOf(zip, "xl/worksheets/sheet1.xml");
    unzClose(zip);
    return tokens;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const Lists lists = makeLists();
    const QString ours = folder.filePath(QStringLiteral("ours.xlsx"));
    const QByteArray bare = QFile::encodeName(folder.filePath(QStringLiteral("bare.xlsx")));

    const QByteArray headers[6] = { "Регистрационный номер", "Наименование грузополучателя", "Объем поставки",
        "Место поставки", "Источник финансирования", "Вид Договора" };
    std::vector<BareRow> bareRows;
    for (const CargoRecord& c : lists.chosen)
        bareRows.push_back({ { c.REG_NUMBER.toUtf8(), c.NAME_FIRM.toUtf8(),
            QByteArray::number(*c.CARGO_VALUE), c.LOCATION.toUtf8(),
            (*c.ID_FIN == 1 ? lists.input.finance[0] : lists.input.finance[1]).NAME_FINANCE.toUtf8(),
            c.NAME_DOC.toUtf8() } });

    const bench::Comparison exporting = bench::interleave(
        2, 15,
        [&] {
            return bench::elapsedMs(
                [&] { consigneebook::writeConsigneeWorkbook(ours, lists.chosen, lists.input.finance); });
        },
        [&] { return bench::elapsedMs([&] { writeBare(bare.constData(), bareRows, headers); }); });
    bench::printRatioGoal("consignee export of 10000 rows", exporting, 1.5, "export", "bare libxlsxwriter");

    int added = 0;
    qint64 tokens = 0;
    const bench::Comparison importing = bench::interleave(
        2, 15,
        [&] {
            added = 0;
            return bench::elapsedMs([&] {
                const QString errors = consigneebook::importConsigneeWorkbook(
                    ours, lists.input, [&](const CargoRecord&) { ++added; });
                if (!errors.isEmpty())
                    qFatal("rows were refused");
            });
        },
        [&] { return bench::elapsedMs([&] { tokens = bareRead(ours); }); });
    if (added != kRows || tokens == 0)
        qFatal("the import took %d rows", added);
    bench::printRatioGoal(
        "consignee import of 10000 rows", importing, 2.0, "import", "bare minizip + QXmlStreamReader");
    return 0;
}
