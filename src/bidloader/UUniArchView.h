#pragma once

#include "bidloader/UUniView.h"

// The view of a past session's bids on the archive page; the current-bids view with its own
// session choice.
class TUniArchView : public TUniView {
    Q_OBJECT
public:
    explicit TUniArchView(QWidget* parent = nullptr);
    TUniArchView(int bidType, int typeMarket, int clientGrid, QWidget* parent = nullptr);
};
