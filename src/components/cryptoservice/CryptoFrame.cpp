/*
 * Packs requests into frames and reads reply frames through a read function the caller supplies,
 * so nothing here depends on a socket. The reader takes type, length and body strictly in that
 * order and hands the body out only when all of it has arrived.
 */
#include "components/cryptoservice/CryptoFrame.h"

#include <QtEndian>

#include <limits>
#include <stdexcept>

namespace cryptoservice {
namespace {

// Fills `size` bytes, continuing after partial reads.
bool readFully(const ReadSome& read, char* into, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = read(into + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

} // namespace

QByteArray packFrame(quint8 type, const QByteArray& body)
{
    if (quint64(body.size()) > std::numeric_limits<quint32>::max())
        throw std::length_error("crypto-service request larger than a frame can carry");
    // Reserved at its size: a body holding a password is copied once, into the frame.
    QByteArray frame;
    frame.reserve(kFrameHeaderSize + body.size());
    char header[kFrameHeaderSize];
    header[0] = char(type);
    // The length starts right after the type byte; a body of 300 bytes (0x12C) gives the length
    // bytes 2C 01 00 00.
    qToLittleEndian<quint32>(quint32(body.size()), header + 1);
    frame.append(header, kFrameHeaderSize);
    frame.append(body);
    return frame;
}

bool readReplyFrame(const ReadSome& read, quint8 expected, quint32 bound, QByteArray& body)
{
    body.clear();
    char type = 0;
    if (read(&type, 1) != 1)
        return false;
    if (quint8(type) != expected && quint8(type) != ptErrorReport)
        return false;

    char lengthBytes[4];
    const quint32 length = readFully(read, lengthBytes, 4) ? qFromLittleEndian<quint32>(lengthBytes) : 0;
    // A failed length read counts as 0 and leaves by the same exit. The signed 32-bit limit holds
    // even when `bound` is larger.
    if (length == 0 || length > bound || length > quint32(std::numeric_limits<qint32>::max()))
        return false;

    QByteArray buffer(qsizetype(length), Qt::Uninitialized);
    if (!readFully(read, buffer.data(), length))
        return false;
    // Assigned only here, after the clearing at entry, so every failure leaves `body` empty.
    body = std::move(buffer);
    return true;
}

} // namespace cryptoservice
