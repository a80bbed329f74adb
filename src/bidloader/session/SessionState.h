#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The trader, the firm and the broker's client as a row of a bid carries them to the exchange in its
// service columns.
struct ServiceColumnValues {
    QString idTrader;
    QString nameTrader;
    QString idSaler;
    QString nameSaler;
    QString nameClient;
    QString nameFClient;
    int idSession = 0; // the session now chosen
    QVariant idFirmBranch; // invalid: Null
};

// What the program knows of the signed-in user, the chosen session, the broker's chosen client and
// what the main window shows: one value, owned by the program's window set and handed to the windows
// that read it. The connect command writes the sign-in part, the session choice the session part, the
// client header the client part, the main window the part it shows.
struct SessionState {
    // Sign-in.
    int id_trader = 0;
    int id_firm = 0;
    int iRole = 0; // 1 for the sign-in roles 1, 3, 4 and 10
    QString SessionKey; // sent with every bid and every deletion
    QString reg_number_broker;
    bool firm_is_broker = false; // the firm header's "id_firm_type" is 2
    // The proxy triple left by service location; the password is held in memory only.
    QString sProxy;
    QString sUserProxy;
    QString sPasswordProxy;
    // The trader's name ("fio") and the firm's short name ("name_sh") of the firm header.
    QString nameTrader;
    QString nameSaler;

    // The chosen session.
    int id_session = 0;
    int id_type_market = 0;
    int id_session_stage = 0; // 32: address deals
    int IS_POSSIBILITY_ADDRESS_DEALS = 0;
    QVariant vPriceStepPercent;
    QVariant vTypeSession; // "id_session_type"; Null before a session is chosen
    QString time_begin; // the session's start as the session panel shows it: "dd.mm.yyyy", maybe a time

    // The broker's chosen client.
    QString reg_number_client;
    int iIsVirtualClient = 0;
    int id_firm_client = 0;
    QVariant vid_firm_branch; // Null when no branch is chosen
    QString clientName; // the header's client cell: the client's short name, empty when none
    int show_client_combo = 0; // 1 while the header shows the client columns

    // What the main window shows.
    int goodsGroupCode = -1; // the goods group chosen on the edit page; -1 when none
    QString goodsGroupName; // the name the goods-group choice shows
    int iMyBidIsSelected = 0; // 1 while the current-bids view shows the user's own bids
    int iMyBidIsSelectedArch = 0; // 1 while the archive view shows the user's own bids

    // The stage of a session in which address deals are made.
    static constexpr int kAddressDealStage = 32;

    // Type 4 switches on the analog column, the deposit rules and the consignee rules; Null or text
    // is not type 4.
    static bool isType4(const QVariant& sessionType);
    bool isSessionType4() const { return isType4(vTypeSession); }
    bool inAddressDealStage() const { return id_session_stage == kAddressDealStage; }
    // The consignee command is offered for a row paid from the finance source 17 of a virtual client.
    bool offersConsignees(const QString& financeSource) const;
    // The day the chosen session starts: time_begin up to its first blank, read as "dd.mm.yyyy". Null
    // when there is no start, so that no date is before it; a start that is not such a date throws
    // platform::Error.
    QDate sessionStartDate() const;
    // The chosen session's number as the session panel shows it; empty before a choice.
    QString sessionNumberText() const { return id_session ? QString::number(id_session) : QString(); }
    // Whether the header shows the client columns: a broker acting for the client chosen there.
    bool clientColumnsShown() const { return show_client_combo == 1; }
    // The service columns of a row of a bid: the client's when the header acts for a chosen client,
    // the broker's own otherwise.
    ServiceColumnValues serviceColumnValues() const;
    // How often the consignees of a stored lot loaded for editing are copied with it: from a view of
    // the user's own bids only, the current ones or (fromArchive) the archive's.
    int storedLotConsigneeCopies(bool fromArchive) const;
};
