#include "bidloader/consignees/ConsigneeWorkbookFiles.h"

#include "bidloader/consignees/ChosenCargoModel.h"

#include "bidloader/consigneebook/ConsigneeExport.h"
#include "bidloader/consigneebook/ConsigneeFileNames.h"
#include "bidloader/consigneebook/ConsigneeImport.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageBox.h"

#include <QFileInfo>

namespace {

// Asked before the export replaces a file; a folder of that name is not asked about, its save fails.
bool mayWrite(QWidget* window, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return true;
    return platform::MessageBox::show(window,
               QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(path), {},
               platform::MsgIcon::Question, platform::MsgButtons::YesNo)
        == platform::MsgResult::Yes;
}

// What the import matches a workbook's rows against: the consignees available to the firm, the
// financing sources, the firms already chosen for the lot, and the limits of the list (the decimals
// the volume is judged in, the length of the place of delivery).
consigneebook::ImportInput importInput(const CargoWorkbookLot& lot)
{
    consigneebook::ImportInput input;
    input.lotId = lot.lotId;
    input.unit = lot.unit;
    input.available = lot.available;
    input.finance = lot.finance;
    for (const CargoRecord& consignee : lot.chosen)
        input.chosenFirms.insert(consignee.ID_FIRM);
    input.volumeDecimals = kJudgedVolumeDecimals;
    input.locationLength = ChosenCargoModel::kLocationLength;
    return input;
}

} // namespace

bool ConsigneeWorkbookFiles::saveToWorkbook(QWidget* window, const CargoWorkbookLot& lot)
{
    if (lot.chosen.isEmpty())
        return false;
    // The dialog asks nothing itself: the file written is not the name picked but the name with
    // ".xlsx", and that is the file to ask about.
    const QString picked
        = platform::FileDialog::getSaveFileName(window, {}, {}, {}, platform::OverwriteQuestion::ByCaller);
    if (picked.isEmpty())
        return false;
    const QString path = consigneebook::exportFileName(picked);
    if (!mayWrite(window, path))
        return false;
    const QString saved = consigneebook::writeConsigneeWorkbook(path, lot.chosen, lot.finance);
    platform::MessageBox::show(window, consigneebook::savedMessage(saved));
    return true;
}

void ConsigneeWorkbookFiles::loadFromWorkbook(QWidget* window, const CargoWorkbookLot& lot)
{
    const QString source = platform::FileDialog::getOpenFileName(window, {});
    if (source.isEmpty())
        return;
    const QString errors
        = consigneebook::importConsigneeWorkbook(source, importInput(lot), [&lot](CargoRecord consignee) {
              // A row without a kind the consignee may take is still reported, and takes the default.
              if (!consignee.ID_DOC)
                  applyDefaultContract(consignee, lot.defaults);
              lot.add(consignee);
          });
    if (!errors.isEmpty())
        platform::MessageBox::show(window, consigneebook::errorWorkbookMessage(errors));
}
