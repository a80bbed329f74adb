#pragma once

#include <QByteArray>
#include <QString>

namespace idcard {

// The text of every reply that carries no signature: not JSON, no JSON object, or success
// without a signature.
QString noSignatureText();

// Reads a reply of the reader service, a JSON object with the status "error" and, on success, the
// signature "sig". Returns the signature unchanged when the status is 0x9000; otherwise raises
// IdCardError with the status's text (IdCardStatusText), with noSignatureText() for a reply that
// is not a JSON object or has no signature string, and with a conversion text for a status that is
// not an integer.
QString readIdCardReply(const QByteArray& reply);

} // namespace idcard
