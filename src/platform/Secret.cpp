#include "platform/Secret.h"

#include <cstring>

namespace platform {
namespace {

template<class Text> void wipeInPlace(Text& secret)
{
    // Only an allocated buffer is written to; read-only literal data has no header.
    if (!secret.isEmpty() && secret.data_ptr().d_ptr() != nullptr)
        explicit_bzero(const_cast<typename Text::value_type*>(secret.constData()),
            static_cast<size_t>(secret.size()) * sizeof(typename Text::value_type));
    secret.clear();
}

} // namespace

void wipe(QByteArray& secret)
{
    wipeInPlace(secret);
}

void wipe(QString& secret)
{
    wipeInPlace(secret);
}

} // namespace platform
