#pragma once

#include "bidloader/entryform/frames/AddressVolumes.h"
#include "bidloader/entryform/frames/LotFrame.h"

class LotFrameRows;
class QPushButton;
class QTreeWidget;

// The volumes of a lot of the address-deal stage, opened on the volume of the lot's top row: the
// lot's goods with their offered volumes, the base good whose change sets the volumes and ranges of
// the others, and the checks of every typed volume. "Сохранить" writes the volumes and the base back
// into the lot's rows, of the form that hosts the frame, and has their prices worked out again; the
// frame writes the rows itself and gives the cell no text. The base travels with the lot in its rows
// ("IS_BASIS_GOOD" 2, "BASE_LEVEL"), so the frame keeps no record of its own and sends nothing.
class TAddrVolumeUnit : public LotFrame {
    Q_OBJECT
public:
    // The list's columns.
    enum Column {
        id_good_Column,
        name_good_Column,
        good_vol_Column,
        min_vol_Column,
        max_vol_Column,
        arch_vol_Column,
        is_basis_good_Column,
        base_level_Column,
        ColumnCount
    };

    TAddrVolumeUnit(LotFrameRows& rows, QWidget* parent = nullptr);

    std::optional<QString> cellText() const override;

protected:
    void loadForEdit(int lotKey, const LotEditContext& context) override;

private:
    // Fills the list with the goods of the lot whose top row is `lot`; a lot without positions has
    // none to tie, and the list stays empty.
    void SetFieldsValue(const QModelIndex& lot);
    AddressVolumes::Good goodOf(const QModelIndex& row) const;
    void showGoods();
    // The editor of list row `item` committed `text`.
    void volumeEdited(int item, const QString& text);
    // Checks the volume last committed, if it was not yet; false when it was refused.
    bool takeTypedVolume();
    // The user typed a volume for the list row `item`; a refused one keeps the value it had and
    // gives false.
    bool volumeTyped(int item, const QString& text);
    void toArchVolumeBtnClick();
    void saveBtnClick();

    LotFrameRows& lot_rows;
    AddressVolumes volumes;
    std::optional<std::pair<int, QString>> pendingVolume;

    QTreeWidget* cxTreeList1;
    QPushButton* toArchVolumeBtn;
    QPushButton* saveBtn;
    QPushButton* ExitBtn;
};
