/*
 * Decodes the data packet a recorded call carries as text; looking up one parameter decodes the
 * whole packet again.
 */
#include "SentDataSetParams.h"

#include "FieldLookup.h"

#include "dataset/DataPacket.h"

namespace fakeexchange {

QVariantMap sentDataSetParams(const RecordedCall& call)
{
    QVariantMap values;
    const QString packet = call.params.value(QStringLiteral("Params")).toString();
    if (packet.isEmpty())
        return values;
    // Inserting replaces, so of two parameters with the same name the later one is kept.
    for (const dataset::Param& param : dataset::readDataPacket(packet.toUtf8()).params)
        values.insert(param.name, param.value);
    return values;
}

QVariant sentDataSetParam(const RecordedCall& call, const QString& name)
{
    return fieldValue(sentDataSetParams(call), name);
}

} // namespace fakeexchange
