// The bid-entry form's frames: one per popup kind, made with the form and kept until it goes, and
// the frame that edits a cell.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/frames/AddrVolume.h"
#include "bidloader/entryform/frames/UslOplUnitNew.h"
#include "bidloader/entryform/frames/delivery_period.h"

void TUniForm::createFrames()
{
    const auto keep = [this](LotFrame* frame, const char* name) {
        frame->setObjectName(QString::fromLatin1(name));
        frame->hide();
        return frame;
    };
    uslPost = keep(new TdeliveryPeriod(data_mod, session_state, *this, this), "uslPost");
    // The moment lists of the payment terms are asked for as bid type 6, whatever the goods group.
    uslOpl = keep(new TUslOplIntrnlNew(data_mod, session_state, 6, this), "uslOpl");
    addrVol = keep(new TAddrVolumeUnit(*this, this), "addrVol");
}

QVariant TUniForm::rowValue(const QModelIndex& row, QStringView column) const
{
    return cell(row, column).value();
}

void TUniForm::writeRowValue(const QModelIndex& row, QStringView column, const QVariant& value)
{
    setCell(row, column, UniCell::of(value));
}

void TUniForm::recomputePrices(const QModelIndex& row)
{
    setPrices(row);
}

LotFrame* TUniForm::lotFrame(EditorKind kind) const
{
    switch (kind) {
    case EditorKind::DeliveryPeriod: return uslPost;
    case EditorKind::PaymentTerms: return uslOpl;
    case EditorKind::Volume: return addrVol;
    default: return nullptr;
    }
}

LotFrameTarget TUniForm::lotFrameFor(const QModelIndex& at) const
{
    const UniColumnSpec* described = columnSpec(at.column());
    if (!described)
        return {};
    if (described->kind == EditorKind::Volume && !entry_rules->editsVolumeInFrame(at))
        return {};
    LotFrameTarget target;
    target.frame = lotFrame(described->kind);
    target.maxLength = described->maxLength;
    // A position without its own "id_good" belongs to its lot's record.
    const QModelIndex row = at.siblingAtColumn(0);
    UniCell key = cell(row, u"id_good");
    if (key.isMissing() && row.parent().isValid())
        key = cell(row.parent(), u"id_good");
    target.lotKey = key.value().toInt();
    return target;
}

QList<LotFrame*> TUniForm::lotFrames() const
{
    return { uslPost, uslOpl, addrVol };
}

void TUniForm::addLotRecords(int lotKey)
{
    for (LotFrame* frame : lotFrames())
        frame->addLot(lotKey);
}

void TUniForm::removeLotRecords(int firstLot, int lastLot)
{
    // From the last lot up: the records of a form's newest lots are the data module's last ones,
    // and taking a record from the end moves no other.
    for (int lot = lastLot; lot >= firstLot; --lot) {
        const UniCell key = cell(lot_rows->index(lot, 0), u"id_good");
        if (!key.hasValue())
            continue;
        for (LotFrame* frame : lotFrames())
            frame->removeLot(key.value().toInt());
    }
}

void TUniForm::followLotRemovals()
{
    // Whatever takes a lot out of the table takes its records in the frames with it.
    connect(lot_rows, &QAbstractItemModel::rowsAboutToBeRemoved, this,
        [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid())
                removeLotRecords(first, last);
        });
}
