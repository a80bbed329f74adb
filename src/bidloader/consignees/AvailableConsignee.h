#pragma once

#include <QList>
#include <QString>

#include <optional>

class Tdata_Mod;
struct SessionState;

// A consignee the exchange offers to the broker's firm for a session ("opGetFirmsCargo").
struct AvailableConsignee {
    int ID_FIRM_CLIENT = 0;
    QString CLIENT_NAME;
    QString REG_NUMBER;
    std::optional<int> IS_AGENCY;
    std::optional<int> IS_VISITOR;
    std::optional<int> Row_Num;
};

// A financing source of the goods group's list (the data module's cdsFinance).
struct FinanceSource {
    QString NAME_FINANCE;
    int ID_FINANCE = 0;
};

// Asks the exchange for the consignees available to the signed-in firm and trader in the session
// that starts at sessionStart (the session panel's start text; its day is sent).
QList<AvailableConsignee> loadAvailableConsignees(
    Tdata_Mod& data, const SessionState& session, const QString& sessionStart);

// The financing sources the data module holds for the goods group on show.
QList<FinanceSource> financeSources(const Tdata_Mod& data);
