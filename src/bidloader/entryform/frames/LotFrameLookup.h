#pragma once

#include <QModelIndex>

class LotFrame;

// The frame that edits a cell, the lot it edits and the editor's text limit.
struct LotFrameTarget {
    LotFrame* frame = nullptr; // none: the cell has no frame
    int lotKey = 0; // the lot's local "id_good"
    int maxLength = 0; // 0: no limit
};

// What a popup cell editor asks of its table: which frame edits a cell. The bid-entry form answers.
class LotFrameLookup {
public:
    virtual LotFrameTarget lotFrameFor(const QModelIndex& cell) const = 0;

protected:
    ~LotFrameLookup() = default;
};
