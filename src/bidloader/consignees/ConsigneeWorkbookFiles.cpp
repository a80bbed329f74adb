#include "bidloader/consignees/ConsigneeWorkbookFiles.h"

#include "bidloader/consignees/ConsigneeBookValues.h"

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
    const QString saved
        = consigneebook::writeConsigneeWorkbook(path, workbookRows(lot.chosen), workbookFinance(lot.finance));
    platform::MessageBox::show(window, consigneebook::savedMessage(saved));
    return true;
}

void ConsigneeWorkbookFiles::loadFromWorkbook(QWidget* window, const CargoWorkbookLot& lot)
{
    const QString source = platform::FileDialog::getOpenFileName(window, {});
    if (source.isEmpty())
        return;
    const QString errors = consigneebook::importConsigneeWorkbook(
        source, importInput(lot), [&lot](const consigneebook::ImportedConsignee& imported) {
            lot.add(chosenFromImported(imported, lot));
        });
    if (!errors.isEmpty())
        platform::MessageBox::show(window, consigneebook::errorWorkbookMessage(errors));
}
