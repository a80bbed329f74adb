#pragma once

#include <QString>
#include <QVariant>

// Whose a stored lot loaded in the address-deal stage is: the values of its last row. Invalid: Null.
struct StoredLotClient {
    QVariant seller; // "ID_SALER"
    QVariant regNumber; // "CLIENT_REG_NUMBER"
    QVariant branch; // "ID_FIRM_BRANCH"
};

// What the windows of the set ask of the main window: the one way they reach it. The program's
// state itself comes to them as the window set's `SessionState`.
class MainWindowRequests {
public:
    virtual ~MainWindowRequests() = default;

    // The count of lots of the bid-entry form on show.
    virtual void showBidsCount(int count) = 0;
    virtual void showConsigneesCommand(bool shown) = 0;
    // The marks of the lots for the batch send changed: with a lot marked the batch send is offered
    // in place of the single send; with none the single send is back and the batch-send window goes.
    virtual void showLotsMarked(bool anyMarked) = 0;
    // The bid-entry form came on screen: as showLotsMarked, the send menu item following the send
    // button, and with no lot marked the batch-send log emptied as well.
    virtual void showEntryFormMarks(bool anyMarked) = 0;
    // The form's last row was deleted: nothing is left to send in a batch; the batch-send window is
    // cleared and closed, the single send offered.
    virtual void noLotsLeft() = 0;
    // A row was deleted in the address-deal stage: the broker's client columns are switched over.
    virtual void addressDealRowDeleted() = 0;
    // A lot stored at the exchange was loaded as the local lot `localLot`: its consignees go with it
    // where the view it came from shows the user's own bids.
    virtual void copyStoredLotConsignees(
        int storedLotId, int localLot, const QString& unitName, bool fromArchive)
        = 0;
    // A stored lot was loaded in the address-deal stage: its client and branch, when the firm may act
    // for them, become the header's, and the header fits the cells it then holds.
    virtual void ApplyEditLotClient(const StoredLotClient& lot) = 0;
};

// A main window that is not there: the windows of a test, or a window on its own.
class NoMainWindow : public MainWindowRequests {
public:
    void showBidsCount(int) override { }
    void showConsigneesCommand(bool) override { }
    void showLotsMarked(bool) override { }
    void showEntryFormMarks(bool) override { }
    void noLotsLeft() override { }
    void addressDealRowDeleted() override { }
    void copyStoredLotConsignees(int, int, const QString&, bool) override { }
    void ApplyEditLotClient(const StoredLotClient&) override { }
};
