#pragma once

#include "soap/SoapValue.h"

#include <QByteArrayView>
#include <QDeadlineTimer>

#include <atomic>

namespace soap {

// The operation element of a request or response body and its parts, multi-references resolved.
struct SoapMessage {
    QString ns; // namespace of the operation element
    QString element; // local name: the operation, or "<operation>Response"
    SoapValue operation; // its parts are its members

    QList<SoapPart> parts() const;
    // The part of that name, compared without regard to case; Null when absent.
    SoapValue part(QStringView name) const;
    // Whether the message has a part of that name (a part sent as xsi:nil is there, but Null).
    bool hasPart(QStringView name) const;
    // The function result: the first part named "return" or "Result", in any letter case.
    SoapValue returnValue() const;
};

// What one reading may spend: a number of elements, a time, and a flag that cancels it. An element
// takes 8 bytes of the values read (its text aside, which it carries in the answer too), never more
// than twice its own bytes: the memory goal holds below the element bound as well as at it.
struct ReadLimits {
    qint64 maxElements = 4'000'000;
    QDeadlineTimer deadline { QDeadlineTimer::Forever };
    const std::atomic<bool>* cancelled = nullptr;
};

// Reads a SOAP 1.1 envelope tolerantly: prefixes are ignored and elements matched by local name,
// href/id multi-references are resolved (shared, never expanded twice), inline or multi-ref structs
// and arrays are read. xsi:nil is Null, except for a string (xsi:type string), which reads as empty.
// Values are built straight from the stream into one SoapTree (see SoapTree.h), within 3 times the
// answer's size whatever its shape. A body holding a Fault raises SoapError (Fault) with its
// code, text and detail class; anything that is not a readable envelope, or more elements than the
// limit, raises SoapError (Response); the deadline raises SoapError (Timeout), the cancel flag
// SoapError (Cancelled). httpStatus is carried into the error raised.
SoapMessage readEnvelope(QByteArrayView xml, int httpStatus = 0, const ReadLimits& limits = {});

} // namespace soap
