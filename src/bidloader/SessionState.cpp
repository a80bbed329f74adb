/*
 * Tests the session's fields: a null or non-numeric type is never type 4, and consignees need both
 * source 17 and the virtual-client flag at 1.
 */
#include "bidloader/SessionState.h"

namespace {

constexpr int kConsigneeSessionType = 4;
const QString kConsigneeFinanceSource = QStringLiteral("17");

} // namespace

bool SessionState::isSessionType4() const
{
    bool isNumber = false;
    return !vTypeSession.isNull() && vTypeSession.toInt(&isNumber) == kConsigneeSessionType && isNumber;
}

bool SessionState::offersConsignees(const QString& financeSource) const
{
    return financeSource.trimmed() == kConsigneeFinanceSource && iIsVirtualClient == 1;
}
