#include "platform/Cp1251.h"

#include "platform/Error.h"
#include "platform/Secret.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {
namespace {

// One iconv conversion descriptor, closed on every path.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw Error(QStringLiteral("iconv cannot convert from %1 to %2: %3")
                            .arg(QLatin1String(from), QLatin1String(to),
                                QString::fromLocal8Bit(std::strerror(errno))));
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; onInvalid(in, left) appends a replacement to out and returns how many
    // input bytes the unconvertible sequence takes. Passwords and PINs pass through here: the output
    // is reserved at its largest (`outBytesPerInByte` per input byte) so it is never moved and leaves
    // no copy behind, and the scratch buffer is wiped.
    template<typename OnInvalid>
    QByteArray run(const QByteArray& input, qsizetype outBytesPerInByte, OnInvalid onInvalid)
    {
        QByteArray out;
        out.reserve(input.size() * outBytesPerInByte);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = static_cast<size_t>(input.size());
        char buffer[4096];
        struct Wiped {
            char* bytes;
            size_t size;
            ~Wiped() { explicit_bzero(bytes, size); }
        } wiped { buffer, sizeof buffer };
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            if (errno != EILSEQ && errno != EINVAL)
                throw Error(QStringLiteral("iconv failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
            const size_t skip = std::min(inLeft, onInvalid(out, in, inLeft));
            in += skip;
            inLeft -= skip;
        }
        return out;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts with lead (1 for a stray byte, so progress is certain).
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QByteArray toCp1251(const QString& text)
{
    Converter converter("CP1251", "UTF-8");
    QByteArray utf8 = text.toUtf8();
    const WipedOnExit wiped(utf8);
    // Every character takes at least one UTF-8 byte and gives one byte ("?" included).
    return converter.run(utf8, 1, [](QByteArray& out, const char* in, size_t) {
        out.append('?');
        return utf8SequenceLength(static_cast<unsigned char>(*in));
    });
}

QString fromCp1251(const QByteArray& bytes)
{
    Converter converter("UTF-8", "CP1251");
    // A byte gives at most three UTF-8 bytes (U+FFFD included).
    QByteArray utf8 = converter.run(bytes, 3, [](QByteArray& out, const char*, size_t) {
        out.append("\xEF\xBF\xBD"); // U+FFFD
        return size_t(1);
    });
    const WipedOnExit wiped(utf8);
    return QString::fromUtf8(utf8);
}

QString keptByCp1251(const QString& text)
{
    QByteArray bytes = toCp1251(text);
    const WipedOnExit wiped(bytes);
    return fromCp1251(bytes);
}

} // namespace platform
