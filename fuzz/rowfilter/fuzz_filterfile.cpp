// The filter file's reader on arbitrary bytes: nothing but FilterFileError escapes, and what it reads
// is written and read back unchanged.
#include "bidloader/rowfilter/FilterFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QList<rowfilter::FilterColumn> kColumns {
    { QStringLiteral("NAME"), QStringLiteral("Наименование"), rowfilter::ValueType::Text },
    { QStringLiteral("VOLUME"), QStringLiteral("Объем"), rowfilter::ValueType::Number },
    { QStringLiteral("DATE_REG"), QStringLiteral("Дата"), rowfilter::ValueType::Date },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const rowfilter::FilterNode root = rowfilter::readFilterFile(bytes, kColumns);
        if (!(rowfilter::readFilterFile(rowfilter::writeFilterFile(root, kColumns), kColumns) == root))
            std::abort();
    } catch (const rowfilter::FilterFileError&) {
    }
    return 0;
}
