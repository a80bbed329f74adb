#pragma once

#include <QVariant>

class QWidget;
class Tdata_Mod;
struct SessionState;

// A lot of a bid view deleted from the trading system: the request with its guard and the boxes
// (shown over `boxOwner`) that tell the user what came of it.
struct LotDeletion {
    Tdata_Mod& data;
    const SessionState& session;
    QWidget* boxOwner = nullptr;

    // Deletes the lot `lot` (withSubLots: with its sub-lots) whose row names the trader rowTrader, as
    // the signed-in trader id_trader asks. A lot of another trader is refused here and nothing is
    // sent. True when the exchange deleted the lot; false when the lot stays or whether it went is
    // unknown (the request went out and no answer came: the user is told so). Any other failure of
    // the request is reported ("Ошибка при удалении лота!") and thrown on.
    bool deleteLot(const QVariant& rowTrader, int id_trader, int lot, bool withSubLots) const;
};
