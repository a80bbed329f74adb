#pragma once

#include "bidloader/entryform/frames/LotFrame.h"

#include <QSet>

// A frame whose data lives in the lot's rows (the delivery period, the volumes): its store only
// knows the form's lots; it sends nothing beside the rows, and a stored lot's data comes with its
// rows.
class RowDataFrame : public LotFrame {
    Q_OBJECT
public:
    using LotFrame::LotFrame;

    void addLot(int lotKey) override { m_lots.insert(lotKey); }
    void removeLot(int lotKey) override { m_lots.remove(lotKey); }
    bool hasLot(int lotKey) const override { return m_lots.contains(lotKey); }
    QStringList wireArray(int) const override { return {}; }
    void loadStoredLot(int, int lotKey, bool) override { m_lots.insert(lotKey); }

private:
    QSet<int> m_lots;
};
