#pragma once

#include <QBuffer>

namespace cryptoservice {

// Memory streams of the client are QBuffers owned by the caller. A buffer the caller has not
// opened yet is opened for reading and writing, as a memory stream is always usable.
inline QBuffer& usable(QBuffer& stream)
{
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    return stream;
}

} // namespace cryptoservice
