// The bid-entry form's frames: one per popup kind, made with the form and kept until it goes, and
// the frame that edits a cell.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/entryform/EntryRules.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRecords.h"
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
    uslPost = keep(new TdeliveryPeriod(m_dataMod, m_sessionState, *this, this), "uslPost");
    // The moment lists of the payment terms are asked for as bid type 6, whatever the goods group.
    uslOpl
        = keep(new TUslOplIntrnlNew(m_dataMod, m_sessionState, m_records->paymentTerms(), 6, this), "uslOpl");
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
    m_prices->setPrices(row);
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
    const UniColumnSpec* described = m_rows->column(at.column());
    if (!described)
        return {};
    if (described->kind == EditorKind::Volume && !m_rules->editsVolumeInFrame(at))
        return {};
    LotFrameTarget target;
    target.frame = lotFrame(described->kind);
    target.maxLength = described->maxLength;
    // A position belongs to its lot's record.
    target.lotKey = m_records->lotKeyOf(at.siblingAtColumn(0));
    return target;
}
