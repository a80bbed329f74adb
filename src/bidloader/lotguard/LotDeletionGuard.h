#pragma once

#include <QString>

// The guard text that a lot-deletion request carries beside the lot: a decimal text derived from the
// trader of the lot and the lot identifier, mixed with a constant of the program's own. The exchange
// computes the same text from the lot it holds and refuses a request whose guard differs, so a
// request built for another lot or another trader never deletes anything.
//
// The guard is no secret and authorises nothing: the exchange decides who may delete a lot by the
// session key of the signed-in trader. The value stays below 10^15, so its text in the general
// floating-point form of 15 significant digits is the exact integer, without separators.
QString MakeDelLotGuard(int rowTrader, int lot);
