#include "bidloader/lotguard/LotDeletionGuard.h"

#include <QtGlobal>

namespace {

// Every step stays below 2^64: factors below 2^32 times values below 2^32, or values below 10^15
// times the small mixing factor.
constexpr quint64 kModulus = 999'999'999'999'989ULL;
constexpr quint64 kLotFactor = 2'654'435'761ULL;
constexpr quint64 kTraderFactor = 2'246'822'519ULL;
constexpr quint64 kProgramConstant = 374'761'393'271'117ULL;
constexpr quint64 kMixingFactor = 4'099ULL;

quint64 asUnsigned(int value)
{
    return quint64(quint32(value));
}

} // namespace

QString MakeDelLotGuard(int rowTrader, int lot)
{
    quint64 guard = (asUnsigned(lot) * kLotFactor) % kModulus;
    guard = (guard + (asUnsigned(rowTrader) * kTraderFactor) % kModulus + kProgramConstant) % kModulus;
    guard = (guard * kMixingFactor) % kModulus;
    guard = (guard + asUnsigned(lot)) % kModulus;
    return QString::number(guard);
}
