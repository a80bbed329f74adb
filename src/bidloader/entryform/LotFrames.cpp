// The bid-entry form's frames: one per popup kind, made with the form and kept until it goes, and
// the frame that edits a cell.
#include "bidloader/entryform/LotFrames.h"

#include "bidloader/entryform/EntryCellRules.h"
#include "bidloader/entryform/LotPrices.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/frames/AddrVolume.h"
#include "bidloader/entryform/frames/UslOplUnitNew.h"
#include "bidloader/entryform/frames/delivery_period.h"

namespace {

LotFrame* kept(LotFrame* frame, const char* name)
{
    frame->setObjectName(QString::fromLatin1(name));
    frame->hide();
    return frame;
}

} // namespace

LotFrames::LotFrames(QWidget& form, LotRowsModel& rows, LotRecords& records, LotPrices& prices,
    const EntryCellRules* rules, const SessionState& session, Tdata_Mod& data)
    : m_rows(rows)
    , m_records(records)
    , m_prices(prices)
    , m_rules(rules)
    , uslPost(kept(new TdeliveryPeriod(data, session, *this, &form), "uslPost"))
    // The moment lists of the payment terms are asked for as bid type 6, whatever the goods group.
    , uslOpl(kept(new TUslOplIntrnlNew(data, session, records.paymentTerms(), 6, &form), "uslOpl"))
    , addrVol(kept(new TAddrVolumeUnit(*this, &form), "addrVol"))
{
}

QVariant LotFrames::rowValue(const QModelIndex& row, QStringView column) const
{
    return m_rows.cell(row, m_rows.columnIndex(column)).value();
}

void LotFrames::writeRowValue(const QModelIndex& row, QStringView column, const QVariant& value)
{
    m_rows.setCell(row, m_rows.columnIndex(column), UniCell::of(value));
}

void LotFrames::recomputePrices(const QModelIndex& row)
{
    m_prices.setPrices(row);
}

LotFrame* LotFrames::lotFrame(EditorKind kind) const
{
    switch (kind) {
    case EditorKind::DeliveryPeriod: return uslPost;
    case EditorKind::PaymentTerms: return uslOpl;
    case EditorKind::Volume: return addrVol;
    default: return nullptr;
    }
}

LotFrameTarget LotFrames::lotFrameFor(const QModelIndex& at) const
{
    const UniColumnSpec* described = m_rows.column(at.column());
    if (!described || !m_rules)
        return {};
    if (described->kind == EditorKind::Volume && !m_rules->editsVolumeInFrame(at))
        return {};
    LotFrameTarget target;
    target.frame = lotFrame(described->kind);
    target.maxLength = described->maxLength;
    // A position belongs to its lot's record.
    target.lotKey = m_records.lotKeyOf(at.siblingAtColumn(0));
    return target;
}
