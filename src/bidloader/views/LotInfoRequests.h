#pragma once

#include "bidloader/views/LotInfoRows.h"

#include <QList>
#include <QString>
#include <QVariant>

class Tdata_Mod;

// What the lot information panel of a bid view asks the exchange. archive: the lot is asked of the
// archive ("YES").
namespace lotinfo {

// The information fields of lot idGood of session idSession; fromOff is the archive source of the
// lot (empty for a current session).
QList<LotInfoField> lotFields(Tdata_Mod& data, int idGood, int idSession, const QString& fromOff);
// The lot's classifier name; empty when the exchange has none.
QString classifierName(Tdata_Mod& data, int idGood, bool archive);
// The six values of the lot's participant, from the first record; none when there is none.
QList<QVariant> participantFields(Tdata_Mod& data, const QVariant& idGood, int idSession, bool archive);

} // namespace lotinfo
