#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "platform/Error.h"

// Inflation of the compressed responses of the bid-loading and dataset channels.

// A response that could not be inflated; the message is zlib's own text, or the bound that was hit.
class InflateError : public platform::Error {
public:
    using Error::Error;
};

// Inflates a whole zlib stream (zlib header, not raw deflate, not gzip) in one piece. An empty source
// gives an empty result. The output never grows past `bound` bytes: a larger stream raises
// InflateError before more memory is taken. Bytes after the end of the stream are ignored.
QByteArray InflateStream(QByteArrayView source, qint64 bound);

// The after-receive step of the two channels: a response that is XML passes unchanged, anything
// else is replaced by its inflation. XML is recognised by "?xml" in the second to fifth bytes, or by
// "<" as the first byte after an optional UTF-8 byte-order mark (a zlib stream never starts so).
void InflateResponse(QByteArray& response, qint64 bound);

// The same with the bound of the settings (InflateBound).
void InflateResponse(QByteArray& response);
