/*
 * Fills combo boxes from data set rows and moves between an option and its identifier. fillList()
 * stores the key as the item's data, which selectId() searches and idOf() reads back, so a list is
 * filled before a stored choice is selected.
 */
#include "bidloader/entryform/frames/FrameLists.h"

#include "dataset/ClientDataSet.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace framelists {

void fillList(QComboBox& box, const dataset::ClientDataSet& rows, QStringView key, QStringView shown)
{
    box.clear();
    const int keyField = rows.fieldNo(key);
    const int shownField = rows.fieldNo(shown);
    for (int row = 0; row < rows.recordCount(); ++row)
        box.addItem(rows.valueAt(row, shownField).toString(), rows.valueAt(row, keyField));
    box.setCurrentIndex(box.count() > 0 ? 0 : -1);
    // The exchange's texts are long; the open list shows them whole.
    box.view()->setMinimumWidth(box.view()->sizeHintForColumn(0));
}

void selectId(QComboBox& box, const std::optional<int>& id)
{
    if (!id)
        return;
    // findData() gives -1 for an unknown identifier, which clears the choice; awaitsChoice() then
    // reports true if the list has options.
    box.setCurrentIndex(box.findData(*id));
}

bool awaitsChoice(const QComboBox& box)
{
    return box.count() > 0 && box.currentIndex() < 0;
}

std::optional<int> idOf(const QComboBox& box)
{
    const QVariant id = box.currentData();
    bool isNumber = false;
    const int value = id.toInt(&isNumber);
    return id.isValid() && isNumber ? std::optional<int>(value) : std::nullopt;
}

} // namespace framelists
