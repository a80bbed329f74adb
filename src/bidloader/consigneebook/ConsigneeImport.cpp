/*
 * Turns the rows of a consignee workbook into records for one lot and lists the rows at fault in a
 * second workbook. importConsigneeWorkbook reads the sheet, has applyImportRules judge every row,
 * hands the accepted records to the caller and then writes the errors. A row can be refused
 * outright, or accepted with some fields left empty and reported as well. Rows are judged in sheet
 * order against a growing set of chosen firms, so an earlier row can make a later one a duplicate.
 */
#include "bidloader/consigneebook/ConsigneeImport.h"

#include "bidloader/consigneebook/ConsigneeFileNames.h"
#include "bidloader/consigneebook/ConsigneeLayout.h"
#include "bidloader/consigneebook/ConsigneeVolume.h"
#include "bidloader/consigneebook/ContractKinds.h"

#include "workbook/ReadLimits.h"
#include "workbook/WorkbookFile.h"
#include "workbook/XlsxWriter.h"

#include <QHash>
#include <QSet>

namespace consigneebook {
namespace {

const QString kNoRegNumber = QStringLiteral(" - Не заполнен регистрационный номер грузополучателя.");
const QString kNotAvailable
    = QStringLiteral(" - Не удалось найти данного грузополучателя в списке доступных грузополучателей.");
const QString kAlreadyChosen = QStringLiteral(" - Повторное добавление. Грузополучатель уже выбран.");
const QString kBadVolume = QStringLiteral(" - Некорректный объем. Грузополучатель не добавлен");
const QString kLocationTooLong = QStringLiteral(" - Слишком длинное место поставки (более %1 знаков).");
const QString kBadFinance = QStringLiteral(" - Некорректный источник финансирования.");
const QString kBadContractKind = QStringLiteral(" - Некорректный вид договора.");

// A blank as a spreadsheet user sees one: the space, the no-break space, tabs and line breaks
// (Alt+Enter in a cell), every other Unicode space, and the zero-width space.
bool isBlank(QChar c)
{
    // isSpace does not cover the last two characters, which are invisible in a cell and would
    // otherwise make a number look filled in or fail to match.
    return c.isSpace() || c == QChar(0x200B) || c == QChar(0xFEFF);
}

QString trimmed(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    // Text made only of blanks ends with both positions equal and gives an empty string.
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// A key for comparing without regard to case.
QString caseKey(const QString& text)
{
    return text.toCaseFolded();
}

// A contract kind's text for comparing without regard to case or to any blank.
QString kindKey(const QString& text)
{
    // Blanks inside the text go too, so a kind typed with a double space or a line break between
    // its words still matches.
    QString key;
    key.reserve(text.size());
    for (const QChar c : text)
        if (!isBlank(c))
            key += c;
    return caseKey(key);
}

// Judges the rows of one sheet. The lookup tables are built once; the set of chosen firms changes
// as rows are accepted, so one object must serve the whole sheet.
class ImportRules {
public:
    explicit ImportRules(const ImportInput& input)
        : m_input(input)
        , m_chosen(input.chosenFirms)
    {
        // Goes backwards because insert replaces an existing entry: of equal numbers at positions
        // 2 and 5, 5 is stored first and then overwritten by 2, so the first in the list wins. The
        // finance loop works the same way.
        for (qsizetype i = m_input.available.size() - 1; i >= 0; --i)
            m_byRegNumber.insert(caseKey(m_input.available[i].REG_NUMBER), i);
        for (qsizetype i = m_input.finance.size() - 1; i >= 0; --i)
            m_financeByName.insert(caseKey(m_input.finance[i].NAME_FINANCE), m_input.finance[i].ID_FINANCE);
    }

    void apply(const workbook::SheetText::Row& row, ImportOutcome& outcome)
    {
        using workbook::SheetText;
        const QString regNumber = SheetText::cellOf(row, kRegNumberColumn);
        const QString name = SheetText::cellOf(row, kNameColumn);
        const double volume = volumeFromText(SheetText::cellOf(row, kVolumeColumn));
        const QString key = trimmed(regNumber);
        // A row with neither number nor name is skipped without an error, even when its other
        // cells are filled.
        if (key.isEmpty() && trimmed(name).isEmpty())
            return;
        // Reports the number and name as they stand in the sheet, untrimmed, so the user can find
        // the row. It only records the reason; what stops a row is the return at the call.
        const auto refuse = [&](const QString& reason) {
            outcome.errors.append({ regNumber, name, reason });
        };
        const auto found = m_byRegNumber.constFind(caseKey(key));
        if (found == m_byRegNumber.constEnd())
            return refuse(key.isEmpty() ? kNoRegNumber : kNotAvailable);
        const AvailableConsignee& available = m_input.available[*found];
        // Catches firms chosen before the import as well as firms added by earlier rows of this
        // sheet.
        if (m_chosen.contains(available.ID_FIRM_CLIENT))
            return refuse(kAlreadyChosen);
        // The last check that turns a row away. With 0 decimals, for instance, a volume of 0.3
        // rounds to 0 and is refused.
        if (!volumeAccepted(volume, m_input.volumeDecimals))
            return refuse(kBadVolume);

        CargoRecord added = chosenConsignee(available, m_input.lotId, m_input.unit);
        added.CARGO_VALUE = volume;
        // From here on the consignee is added whatever happens: a faulty cell leaves its field
        // empty and its reason joins this text, so one error row can hold several.
        QString reasons;
        const QString location = SheetText::cellOf(row, kLocationColumn);
        // The limit itself is allowed: with 200, a text of 200 characters is kept and one of 201
        // is left out entirely, not cut short.
        if (location.size() > m_input.locationLength)
            reasons += kLocationTooLong.arg(m_input.locationLength);
        else
            added.LOCATION = location;
        // An empty cell is looked up like any name, so it is reported too unless a source has an
        // empty name.
        const auto finance
            = m_financeByName.constFind(caseKey(trimmed(SheetText::cellOf(row, kFinanceColumn))));
        if (finance != m_financeByName.constEnd())
            added.ID_FIN = *finance;
        else
            reasons += kBadFinance;
        const QString kind = kindKey(SheetText::cellOf(row, kContractKindColumn));
        // Compares only with the kinds offered for this record, and stores the offered wording
        // rather than the cell's spelling.
        for (const ContractKind& offered : offeredContractKinds(added)) {
            if (kindKey(offered.text) == kind) {
                added.NAME_DOC = offered.text;
                added.ID_DOC = offered.code;
                break;
            }
        }
        // chosenConsignee leaves the code unset, so a code still missing here means that no kind
        // matched.
        if (!added.ID_DOC)
            reasons += kBadContractKind;
        // Marked only on acceptance: a firm refused for its volume can still be added by a later
        // row.
        m_chosen.insert(added.ID_FIRM);
        outcome.added.append(added);
        if (!reasons.isEmpty())
            refuse(reasons);
    }

private:
    // A reference, so the input must outlive this object, as it does in applyImportRules.
    const ImportInput& m_input;
    // A copy: the caller's set does not learn of the firms added, and must be renewed before
    // another import for the lot.
    QSet<int> m_chosen;
    QHash<QString, qsizetype> m_byRegNumber; // the first consignee of each number
    QHash<QString, int> m_financeByName; // the first source of each name
};

} // namespace

ImportOutcome applyImportRules(const workbook::SheetText& sheet, const ImportInput& input)
{
    ImportOutcome outcome;
    // One object for all rows keeps duplicates within the sheet visible. Row 1 holds the headings,
    // so judging starts at row 2.
    ImportRules rules(input);
    // Rows that are missing hold no cells and would be skipped: only the rows present are visited.
    for (const workbook::SheetText::Row& row : sheet.rows())
        if (row.number >= 2)
            rules.apply(row, outcome);
    return outcome;
}

workbook::SheetText readConsigneeSheet(const QString& path)
{
    return workbook::readFirstSheet(path, workbook::ReadLimits::fromSettings(kColumnCount));
}

QString writeErrorWorkbook(const QString& source, const QList<ErrorRow>& errors)
{
    // The name follows from the source, "list.xlsx" giving "list_Errors.xlsx", so repeated imports
    // of one workbook share one error file name.
    workbook::XlsxWriter book(errorWorkbookPath(source));
    // The error sheet has no heading row: the first error goes into row 1.
    int row = 1;
    for (const ErrorRow& error : errors) {
        // Other writers make cells longer than the format holds; every refused row is still told.
        book.writeText(row, 1, workbook::XlsxWriter::fitToCell(error.regNumber));
        book.writeText(row, 2, workbook::XlsxWriter::fitToCell(error.name));
        book.writeText(row, 3, workbook::XlsxWriter::fitToCell(error.reasons));
        ++row;
    }
    return book.save();
}

QString errorWorkbookMessage(const QString& path)
{
    return QStringLiteral("Сформирован файл ошибок. ") + path;
}

QString importConsigneeWorkbook(
    const QString& path, const ImportInput& input, const std::function<void(const CargoRecord&)>& append)
{
    // The whole sheet is read and judged before the first append, so an exception while reading
    // adds nothing.
    const ImportOutcome outcome = applyImportRules(readConsigneeSheet(path), input);
    for (const CargoRecord& consignee : outcome.added)
        append(consignee);
    // The records are already appended by now, so a failure to save the error workbook does not
    // take them back. An empty result means that no row was at fault.
    return outcome.errors.isEmpty() ? QString() : writeErrorWorkbook(path, outcome.errors);
}

} // namespace consigneebook
