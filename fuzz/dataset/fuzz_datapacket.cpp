// The data-packet reader on arbitrary bytes: nothing but DataSetError escapes, and whatever it
// accepts the writer writes back to a packet that reads to the same text again.
#include "dataset/DataPacket.h"
#include "dataset/DataSetError.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    // An odd first byte puts the rest among the rows of a packet with a field of every type, so the
    // fuzzer reaches the value readers.
    if (size > 0 && (data[0] & 1))
        xml = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"s\" fieldtype=\"string\"/>"
              "<FIELD attrname=\"i\" fieldtype=\"i4\"/><FIELD attrname=\"r\" fieldtype=\"r8\"/>"
              "<FIELD attrname=\"b\" fieldtype=\"boolean\"/><FIELD attrname=\"d\" fieldtype=\"date\"/>"
              "<FIELD attrname=\"t\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>"
            + xml.sliced(1) + "</ROWDATA></DATAPACKET>";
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
