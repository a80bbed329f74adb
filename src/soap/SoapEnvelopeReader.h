#pragma once

#include "soap/SoapValue.h"

#include <QByteArrayView>

namespace soap {

// The operation element of a request or response body and its parts, multi-references resolved.
struct SoapMessage {
    QString ns; // namespace of the operation element
    QString element; // local name: the operation, or "<operation>Response"
    QList<SoapPart> parts;

    // The part of that name, compared without regard to case; Null when absent.
    const SoapValue& part(QStringView name) const;
    // The function result: the part named "return" or "Result", in any letter case.
    const SoapValue& returnValue() const;
};

// Reads a SOAP 1.1 envelope tolerantly: prefixes are ignored and elements matched by local name,
// href/id multi-references are resolved (shared, never expanded twice), inline or multi-ref structs
// and arrays are read, xsi:nil is Null. A body holding a Fault raises SoapError (Fault) with its code,
// text and detail class; anything that is not a readable envelope raises SoapError (Response).
// httpStatus is carried into the error raised.
SoapMessage readEnvelope(QByteArrayView xml, int httpStatus = 0);

} // namespace soap
