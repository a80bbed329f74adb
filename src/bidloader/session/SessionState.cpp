/*
 * Answers questions derived from the session's plain fields: which rules apply, when the session
 * starts and what a bid row carries in its service columns. Nothing here changes the state, so
 * each answer follows the fields as they are at the call.
 */
#include "bidloader/session/SessionState.h"

#include "platform/Error.h"

namespace {

constexpr int kConsigneeSessionType = 4;
const QString kConsigneeFinanceSource = QStringLiteral("17");

} // namespace

bool SessionState::isType4(const QVariant& sessionType)
{
    bool isNumber = false;
    // toInt gives 0 and clears the flag for what it cannot convert. The flag has to be tested
    // after the call that sets it.
    return !sessionType.isNull() && sessionType.toInt(&isNumber) == kConsigneeSessionType && isNumber;
}

bool SessionState::offersConsignees(const QString& financeSource) const
{
    return financeSource.trimmed() == kConsigneeFinanceSource && iIsVirtualClient == 1;
}

QDate SessionState::sessionStartDate() const
{
    // "05.03.2024 10:00" is cut to "05.03.2024"; a text of blanks alone trims to nothing and gives
    // the null date.
    const QString day = time_begin.trimmed().section(QLatin1Char(' '), 0, 0);
    if (day.isEmpty())
        return {};
    const QDate start = QDate::fromString(day, QStringLiteral("dd.MM.yyyy"));
    if (!start.isValid())
        throw platform::Error(QStringLiteral("The session's start \"%1\" is not a date").arg(time_begin));
    return start;
}

ServiceColumnValues SessionState::serviceColumnValues() const
{
    ServiceColumnValues values;
    values.idTrader = QString::number(id_trader);
    values.nameTrader = nameTrader;
    values.idSaler = QString::number(id_firm);
    values.nameSaler = nameSaler;
    // Both parts are needed: with the client columns shown but no client number, the row carries
    // the broker's number and name. The trader, firm, session and branch fields do not depend on
    // this choice.
    const bool forClient = clientColumnsShown() && !reg_number_client.isEmpty();
    values.nameClient = forClient ? reg_number_client : reg_number_broker;
    values.nameFClient = forClient ? clientName : nameSaler;
    values.idSession = id_session;
    values.idFirmBranch = vid_firm_branch;
    return values;
}

int SessionState::storedLotConsigneeCopies(bool fromArchive) const
{
    // The two flags add up: with both at 1 the result is 2 from the archive and 1 otherwise.
    return (iMyBidIsSelected == 1 ? 1 : 0) + (iMyBidIsSelectedArch == 1 && fromArchive ? 1 : 0);
}
