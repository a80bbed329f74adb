#pragma once

#include "FakeExchange.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace fakeexchange {

// The parameters a dataset request ("AS_GetRecords", "AS_Execute") sent in its "Params" packet,
// by name as sent; empty for a call without one.
QVariantMap sentDataSetParams(const RecordedCall& call);
// One of them, its name compared without regard to case (the exchange reads names that way);
// invalid when it was not sent.
QVariant sentDataSetParam(const RecordedCall& call, const QString& name);

} // namespace fakeexchange
