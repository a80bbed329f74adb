#pragma once

#include "bidloader/session/MainWindowRequests.h"

#include <optional>

class ClientHeader;
class EditPageCommands;
class GoodsGroupChoice;
class QAction;

// What the bid-entry forms and the views ask of the main window, carried out by the parts of the
// window that do each job. The window hands it to the forms and views it makes; until the window has
// attached its parts, a request changes nothing (no form or view exists before that).
class MainWindowIntents final : public MainWindowRequests {
public:
    struct Parts {
        GoodsGroupChoice& goodsGroups;
        QAction& consigneesCommand;
        EditPageCommands& editCommands;
        ClientHeader& clientHeader;
    };
    void attach(const Parts& parts) { m_parts.emplace(parts); }

    void showBidsCount(int count) override;
    void showConsigneesCommand(bool shown) override;
    void showLotsMarked(bool anyMarked) override;
    void showEntryFormMarks(bool anyMarked) override;
    void noLotsLeft() override;
    void addressDealRowDeleted() override;
    void copyStoredLotConsignees(
        int storedLotId, int localLot, const QString& unitName, bool fromArchive) override;
    void ApplyEditLotClient(const StoredLotClient& lot) override;

private:
    std::optional<Parts> m_parts;
};
