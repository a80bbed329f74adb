// The data-packet reader on arbitrary bytes: nothing but DataSetError escapes, and whatever it
// accepts the writer writes back to a packet that reads to the same text again.
#include "dataset/DataPacket.h"
#include "dataset/DataSetError.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr const char* typeNames[] = { "string", "i4", "r8", "boolean", "date", "dateTime", "cursor" };
constexpr const char* fieldNames[] = { "s", "i", "r", "b", "d", "t" };

QByteArray packetAround(const QByteArray& params, const QByteArray& rows)
{
    return "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"s\" fieldtype=\"string\"/>"
           "<FIELD attrname=\"i\" fieldtype=\"i4\"/><FIELD attrname=\"r\" fieldtype=\"r8\"/>"
           "<FIELD attrname=\"b\" fieldtype=\"boolean\"/><FIELD attrname=\"d\" fieldtype=\"date\"/>"
           "<FIELD attrname=\"t\" fieldtype=\"dateTime\"/></FIELDS><PARAMS>"
        + params + "</PARAMS></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// The bytes as an attribute value that keeps the document well-formed.
QByteArray attributeValue(QByteArray bytes)
{
    return '"' + bytes.replace('&', "&amp;").replace('<', "&lt;").replace('"', "&quot;") + '"';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte chooses what the rest is, so that the fuzzer reaches every reader and not only
    // the XML parser: the whole packet, its rows, the value of one field of a row, or one parameter
    // of any type with its value (the second byte picks the field or the type).
    QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    if (size >= 2) {
        const QByteArray rest = xml.sliced(1);
        const QByteArray value = attributeValue(xml.sliced(2));
        switch (data[0] % 4) {
        case 1: xml = packetAround({}, rest); break;
        case 2:
            xml = packetAround({}, QByteArray("<ROW ") + fieldNames[data[1] % 6] + '=' + value + "/>");
            break;
        case 3:
            xml = packetAround(QByteArray("<PARAM name=\"p\" fieldtype=\"") + typeNames[data[1] % 7]
                    + "\" direction=\"out\" value=" + value + "/>",
                {});
            break;
        default: xml = rest; break;
        }
    }
    dataset::DataPacket packet;
    try {
        packet = dataset::readDataPacket(xml);
    } catch (const dataset::DataSetError&) {
        return 0;
    }
    const QByteArray written = dataset::writeDataPacket(packet);
    if (dataset::writeDataPacket(dataset::readDataPacket(written)) != written)
        std::abort();
    return 0;
}
