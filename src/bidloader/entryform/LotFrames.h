#pragma once

#include "bidloader/entryform/UniColumn.h"
#include "bidloader/entryform/frames/LotFrameLookup.h"
#include "bidloader/entryform/frames/LotFrameRows.h"

class EntryCellRules;
class LotFrame;
class LotPrices;
class LotRecords;
class LotRowsModel;
class QWidget;
class Tdata_Mod;
struct SessionState;

// The bid-entry form's frames, one per popup kind, made with the form (as its hidden children) and
// kept until it goes: which frame edits a cell, and the rows they read and write beside their cell.
class LotFrames final : public LotFrameLookup, private LotFrameRows {
public:
    // `rules` decide where the volume is edited in a frame; without them (a form with no template)
    // no cell has a frame.
    LotFrames(QWidget& form, LotRowsModel& rows, LotRecords& records, LotPrices& prices,
        const EntryCellRules* rules, const SessionState& session, Tdata_Mod& data);

    // The frame of editor kind 10, 11 or 13; nullptr for other kinds.
    LotFrame* lotFrame(EditorKind kind) const;
    LotFrameTarget lotFrameFor(const QModelIndex& cell) const override;

private:
    // LotFrameRows: what the frames read and write of the rows beside their cell.
    QVariant rowValue(const QModelIndex& row, QStringView column) const override;
    void writeRowValue(const QModelIndex& row, QStringView column, const QVariant& value) override;
    void recomputePrices(const QModelIndex& row) override;

    LotRowsModel& m_rows;
    LotRecords& m_records;
    LotPrices& m_prices;
    const EntryCellRules* m_rules;
    LotFrame* uslPost; // delivery period
    LotFrame* uslOpl; // payment terms
    LotFrame* addrVol; // addresses and volumes
};
