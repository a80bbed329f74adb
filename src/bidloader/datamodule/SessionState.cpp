/*
 * Tests two conditions against fixed numbers: a session type that equals 4, and finance source 17
 * together with iIsVirtualClient at 1.
 */
#include "bidloader/datamodule/SessionState.h"

namespace {

constexpr int kConsigneeSessionType = 4;
const QString kConsigneeFinanceSource = QStringLiteral("17");

} // namespace

bool SessionState::isType4(const QVariant& sessionType)
{
    bool isNumber = false;
    return !sessionType.isNull() && sessionType.toInt(&isNumber) == kConsigneeSessionType && isNumber;
}

bool SessionState::offersConsignees(const QString& financeSource) const
{
    return financeSource.trimmed() == kConsigneeFinanceSource && iIsVirtualClient == 1;
}
