#pragma once

#include "bidloader/consigneebook/AvailableConsignee.h"

#include <QList>
#include <QString>

class Tdata_Mod;
struct SessionState;

// Asks the exchange for the consignees available to the signed-in firm and trader in the session
// that starts at sessionStart (the session panel's start text; its day is sent).
QList<AvailableConsignee> loadAvailableConsignees(
    Tdata_Mod& data, const SessionState& session, const QString& sessionStart);

// The financing sources the data module holds for the goods group on show.
QList<FinanceSource> financeSources(const Tdata_Mod& data);
