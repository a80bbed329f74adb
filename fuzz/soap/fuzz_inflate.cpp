// Response inflation on arbitrary bytes: the bound holds and nothing but InflateError escapes.
#include "soap/CompressHelper.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr qint64 bound = 1 << 20;
    QByteArray response(reinterpret_cast<const char*>(data), qsizetype(size));
    // An odd first byte puts a valid zlib header in front, so the fuzzer reaches the block decoder.
    if (size > 0 && (data[0] & 1))
        response = QByteArray("\x78\x9c", 2) + response.sliced(1);
    try {
        InflateResponse(response, bound);
        if (response.size() > bound)
            std::abort();
    } catch (const InflateError&) {
    }
    return 0;
}
