// Replies of the identity-card reader service, as a hostile or broken service could send them.
// Every reply either gives a signature or raises IdCardError with a text.
#include "components/idcard/IdCardError.h"
#include "components/idcard/IdCardReply.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        idcard::readIdCardReply(reply);
    } catch (const idcard::IdCardError& e) {
        if (e.what()[0] == '\0')
            std::abort(); // every failure has a text
    }
    return 0;
}
