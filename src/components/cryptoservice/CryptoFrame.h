#pragma once

#include <QByteArray>

#include <functional>

namespace cryptoservice {

// One frame of the crypto-service protocol, the same both ways: a type byte, the body length as
// unsigned 32-bit little-endian, then the body (one UTF-8 XML document).
enum PackageType : quint8 {
    ptErrorReport = 0x60, // reply only: the body is an error report
    ptKeysEnumeration = 0x61,
    ptSign = 0x62,
    ptVerify = 0x63,
    ptEnvelopSubscriber = 0x64,
    ptCreateIap = 0x65,
};

constexpr int kFrameHeaderSize = 5;

// The frame for a body; throws std::length_error for a body the length field cannot describe.
QByteArray packFrame(quint8 type, const QByteArray& body);

// Reads up to `max` bytes into `into`: the count read, 0 when the peer closed the connection,
// a negative value on an error or a time-out.
using ReadSome = std::function<qint64(char* into, qint64 max)>;

// Reads one reply frame to a request of type `expected`. Fails on a type other than `expected`
// or ptErrorReport (reading no further), on a length of 0 or above `bound` (checked before
// anything is allocated), and on an error or close before the frame is complete.
bool readReplyFrame(const ReadSome& read, quint8 expected, quint32 bound, QByteArray& body);

} // namespace cryptoservice
