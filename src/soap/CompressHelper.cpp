#include "soap/CompressHelper.h"

#include "platform/Settings.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

[[noreturn]] void zlibFailed(const z_stream& stream, int code)
{
    throw InflateError(QString::fromUtf8(stream.msg ? stream.msg : zError(code)));
}

// Ends the inflater however the inflation leaves.
struct InflaterGuard {
    z_stream& stream;
    ~InflaterGuard() { inflateEnd(&stream); }
};

bool looksLikeXml(QByteArrayView response)
{
    if (response.size() >= 5 && response.sliced(1, 4) == QByteArrayView("?xml"))
        return true;
    QByteArrayView rest = response;
    if (rest.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        rest = rest.sliced(3);
    return rest.startsWith('<');
}

} // namespace

QByteArray InflateStream(QByteArrayView source, qint64 bound)
{
    QByteArray target;
    if (source.isEmpty())
        return target;

    z_stream stream {};
    int code = inflateInit(&stream);
    if (code != Z_OK)
        zlibFailed(stream, code);
    InflaterGuard guard { stream };

    // zlib counts in 32-bit units: feed a huge source in slices.
    const auto* next = reinterpret_cast<const Bytef*>(source.data());
    qint64 remaining = source.size();
    auto feed = [&] {
        if (stream.avail_in == 0 && remaining > 0) {
            const auto slice = uInt(std::min<qint64>(remaining, UINT_MAX));
            stream.next_in = const_cast<Bytef*>(next);
            stream.avail_in = slice;
            next += slice;
            remaining -= slice;
        }
    };

    // Answers compress 12 to 35 times, and each differently, so no fixed first guess fits them all
    // (a guess too small copies what is out on every regrowth; one too large takes fresh memory
    // whose first touches are dear). The first 256 KB of output tell this stream's ratio: the buffer
    // then takes the size of the whole answer estimated from the share of the input read, an eighth
    // more, and rarely grows again. Never past the bound.
    qint64 capacity = std::min<qint64>(bound, 256 * 1024);
    target.resize(capacity);
    qint64 produced = 0;
    for (;;) {
        if (produced == capacity) {
            if (capacity >= bound) {
                // Full at the bound: a one-byte probe tells a stream that ends here from one that goes on.
                Bytef probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                feed();
                code = inflate(&stream, Z_NO_FLUSH);
                if (code == Z_STREAM_END && stream.avail_out == 1)
                    break;
                if (stream.avail_out == 0)
                    throw InflateError(
                        QStringLiteral("The inflated response exceeds the limit of %1 bytes").arg(bound));
                if (code != Z_OK)
                    zlibFailed(stream, code);
                continue;
            }
            const qint64 consumed = source.size() - remaining - qint64(stream.avail_in);
            const double estimate
                = double(produced) * double(source.size()) / double(std::max<qint64>(consumed, 1));
            capacity = std::min<qint64>(
                bound, std::max<qint64>(qint64(estimate * 1.125) + 64 * 1024, capacity + capacity / 4));
            target.resize(capacity);
        }
        const auto room = uInt(std::min<qint64>(capacity - produced, UINT_MAX));
        stream.next_out = reinterpret_cast<Bytef*>(target.data() + produced);
        stream.avail_out = room;
        feed();
        code = inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        if (code == Z_STREAM_END)
            break;
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && remaining == 0)
            zlibFailed(stream, code); // the stream stops before its end
        if (code != Z_OK && code != Z_BUF_ERROR)
            zlibFailed(stream, code);
        if (code == Z_OK && stream.avail_in == 0 && remaining == 0 && stream.avail_out != 0)
            zlibFailed(stream, Z_BUF_ERROR); // all input used, no end of stream
    }
    target.resize(produced);
    // The estimate's margin goes back (a shrink in place, not a copy).
    if (capacity - produced > 64 * 1024)
        target.squeeze();
    return target;
}

void InflateResponse(QByteArray& response, qint64 bound)
{
    if (looksLikeXml(response))
        return;
    response = InflateStream(response, bound);
}

void InflateResponse(QByteArray& response)
{
    InflateResponse(response, platform::Settings::int64(platform::Setting::InflateBound));
}
