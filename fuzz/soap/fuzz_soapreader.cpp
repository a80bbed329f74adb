// The tolerant envelope reader on arbitrary bytes: nothing but SoapError escapes, and reading every
// part through the conversions of the clients raises nothing else either.
#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapError.h"

#include <cstdint>

namespace {

void touch(const soap::SoapValue& value, int depth)
{
    if (depth > 200)
        return;
    try {
        value.toString();
        value.toInt();
        value.toDouble();
        value.toBool();
    } catch (const soap::SoapError&) {
    }
    try {
        value.toStringList();
    } catch (const soap::SoapError&) {
    }
    for (const soap::SoapValue& item : value.items())
        touch(item, depth + 1);
    for (const soap::SoapMember& member : value.members())
        touch(member.value, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    // An odd first byte wraps the rest in an envelope body, so the fuzzer reaches the part reader.
    if (size > 0 && (data[0] & 1))
        xml = "<E:Envelope xmlns:E=\"http://schemas.xmlsoap.org/soap/envelope/\" "
              "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><E:Body>"
            + xml.sliced(1) + "</E:Body></E:Envelope>";
    try {
        const soap::SoapMessage message = soap::readEnvelope(xml);
        touch(message.returnValue(), 0);
        for (const soap::SoapPart& part : message.parts())
            touch(part.value, 0);
    } catch (const soap::SoapError&) {
    }
    return 0;
}
