/*
 * Writes a lot's consignees to a workbook, one row each under a header row. Three formats are
 * registered first, since each cell is written with the number addFormat returned. The file is
 * saved only after the last row, and an empty list still gives a workbook with its headers.
 */
#include "bidloader/consigneebook/ConsigneeExport.h"

#include "bidloader/consigneebook/ConsigneeLayout.h"

#include "workbook/CellText.h"
#include "workbook/XlsxWriter.h"

namespace consigneebook {
namespace {

const QString kFont = QStringLiteral("Times New Roman");
constexpr double kFontSize = 10;
// Two decimals. Format codes in the file are in their English form, where "," would group thousands
// and hide the decimals of a number typed over the text.
const QString kVolumeFormat = QStringLiteral("0.00");

QString financeName(const std::optional<int>& idFin, const QList<FinanceSource>& finance)
{
    // Code 0 means no source, just as an empty value does. A code missing from the list also gives
    // an empty cell, not the bare number.
    if (!idFin || *idFin == 0)
        return {};
    for (const FinanceSource& source : finance)
        if (source.ID_FINANCE == *idFin)
            return source.NAME_FINANCE;
    return {};
}

} // namespace

QString writeConsigneeWorkbook(
    const QString& path, const QList<CargoRecord>& consignees, const QList<FinanceSource>& finance)
{
    workbook::XlsxWriter book(path);
    // The two flags are bold and wrapping, on for the headers only.
    const int header = book.addFormat({ kFont, kFontSize, true, true, {} });
    const int data = book.addFormat({ kFont, kFontSize, false, false, {} });
    const int volume = book.addFormat({ kFont, kFontSize, false, false, kVolumeFormat });
    // Sheet rows and columns count from 1 while kHeaders counts from 0, hence the added 1.
    for (int column = 0; column < kColumnCount; ++column)
        book.writeText(1, column + 1, kHeaders[column], header);
    int row = 2;
    for (const CargoRecord& c : consignees) {
        book.writeText(row, kRegNumberColumn, c.REG_NUMBER, data);
        book.writeText(row, kNameColumn, c.NAME_FIRM, data);
        // An unset volume stays an empty cell, distinct from a written 0. The format does not
        // alter this text.
        book.writeText(
            row, kVolumeColumn, c.CARGO_VALUE ? workbook::numberText(*c.CARGO_VALUE) : QString(), volume);
        book.writeText(row, kLocationColumn, c.LOCATION, data);
        book.writeText(row, kFinanceColumn, financeName(c.ID_FIN, finance), data);
        book.writeText(row, kContractKindColumn, c.NAME_DOC, data);
        ++row;
    }
    return book.save();
}

QString savedMessage(const QString& absolutePath)
{
    return QStringLiteral("Файл сохранен ") + absolutePath;
}

} // namespace consigneebook
