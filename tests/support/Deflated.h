#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <zlib.h>

namespace testsupport {

// The plain bytes compressed in one piece: a zlib stream by default, gzip with windowBits
// MAX_WBITS + 16, raw deflate with -MAX_WBITS. The test links zlib itself.
inline QByteArray deflated(const QByteArray& plain, int windowBits = MAX_WBITS, int level = Z_BEST_SPEED)
{
    z_stream stream {};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate failed");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace testsupport
