#pragma once

#include "Scenario.h"

#include <QByteArray>

namespace fakeexchange {

// A zlib stream (with the zlib header) of the whole body, as the exchange compresses its answers.
QByteArray zlibCompress(const QByteArray& body);

// The envelope as it leaves the exchange in the given form (an envelope always starts with its
// XML declaration).
QByteArray shapeBody(const QByteArray& envelope, BodyForm form, bool compress);

// An answer to the operation cut off inside its envelope, so no XML reader accepts it; when it
// goes compressed, a zlib stream that ends half-way.
QByteArray malformedBody(const QString& operation, BodyForm form, bool compress);

} // namespace fakeexchange
