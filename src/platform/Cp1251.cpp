#include "platform/Cp1251.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == iconv_t(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts everything; an input sequence the target lacks becomes `replacement` and is skipped
    // (`skip` tells how many input bytes that sequence has).
    template<typename Skip> QByteArray run(const QByteArray& input, const QByteArray& replacement, Skip skip)
    {
        QByteArray output;
        output.reserve(input.size() * 2 + 8);
        char* in = const_cast<char*>(input.constData());
        size_t inLeft = size_t(input.size());
        char buffer[256];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            output.append(buffer, qsizetype(sizeof buffer - outLeft));
            if (rc == size_t(-1) && errno != E2BIG) {
                const size_t n = std::min(inLeft, skip(in, inLeft));
                in += n;
                inLeft -= n;
                output.append(replacement);
            }
        }
        return output;
    }

private:
    iconv_t m_cd;
};

// Length of the UTF-8 sequence that starts at `p` (at least 1).
size_t utf8SequenceLength(const char* p, size_t left)
{
    const unsigned char lead = static_cast<unsigned char>(*p);
    size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(n, left);
}

} // namespace

QByteArray toCp1251(const QString& text)
{
    Converter converter("CP1251", "UTF-8");
    return converter.run(text.toUtf8(), QByteArrayLiteral("?"), utf8SequenceLength);
}

QString fromCp1251(const QByteArray& bytes)
{
    Converter converter("UTF-8", "CP1251");
    // 0x98 is the one byte CP1251 leaves undefined.
    const QByteArray utf8
        = converter.run(bytes, QByteArrayLiteral("?"), [](const char*, size_t) { return size_t(1); });
    return QString::fromUtf8(utf8);
}

} // namespace platform
