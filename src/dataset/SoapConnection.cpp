/*
 * Asks a provider of the dataset service for records, or runs it, over SOAP. Both public methods
 * go through call(), which packs the parameters into a data packet and sends it with the
 * provider's name. The parameters part of the answer is then decoded and its output values are
 * merged into the caller's Params, while getRecords() also decodes the return value into fields
 * and rows. Towards the channel the two differ in the effect they declare, Reads or Changes.
 */
#include "dataset/SoapConnection.h"

#include "dataset/AppServerIntf.h"
#include "dataset/DataPacket.h"
#include "dataset/DataSetError.h"
#include "soap/SoapEnvelopeWriter.h"

#include <algorithm>

namespace dataset {
namespace {

QString providerLabel(const QString& providerName)
{
    return QStringLiteral("Provider \"%1\"").arg(providerName);
}

// Reads a packet of the answer, naming the provider in any error.
DataPacket readAnswerPacket(const soap::SoapValue& part, const QString& providerName, QStringView partName)
{
    // A missing part gets a message of its own, so that it is not reported as a packet that cannot
    // be decoded.
    if (part.isNull())
        throw DataSetError(
            QStringLiteral("%1: the answer has no %2").arg(providerLabel(providerName), partName));
    try {
        return readDataPacket(part.toString().toUtf8());
    } catch (const DataSetError& error) {
        throw DataSetError(QStringLiteral("%1: %2").arg(providerLabel(providerName), error.message()));
    }
}

// Takes the values of the output parameters from the returned ones. Every returned parameter must
// be one that was sent, of the same type and direction, and every output but a cursor must return.
void takeOutputs(Params& params, const QList<Param>& returned, const QString& providerName)
{
    for (const Param& back : returned) {
        Param* sent = params.find(back.name);
        // Checked for inputs too: a changed type or direction means that the answer does not fit
        // the request.
        if (!sent || sent->type != back.type || sent->direction != back.direction)
            throw DataSetError(QStringLiteral("%1 returned the parameter \"%2\" that was not sent as such")
                                   .arg(providerLabel(providerName), back.name));
        if (sent->direction == ParamDirection::Output)
            sent->value = back.value;
    }
    // The loop above cannot notice an output that is absent from the answer, so the sent
    // parameters are walked as well.
    for (const Param& sent : params) {
        if (sent.direction != ParamDirection::Output || sent.type == DataType::Cursor)
            continue;
        const bool back = std::any_of(returned.begin(), returned.end(),
            [&](const Param& p) { return p.name.compare(sent.name, Qt::CaseInsensitive) == 0; });
        if (!back)
            throw DataSetError(QStringLiteral("%1 did not return the output parameter \"%2\"")
                                   .arg(providerLabel(providerName), sent.name));
    }
}

} // namespace

soap::SoapMessage SoapConnection::call(
    const char16_t* operation, soap::CallEffect effect, const QString& providerName, const Params& params)
{
    // Parameters of every direction go out, not just the inputs.
    DataPacket request;
    request.params = QList<Param>(params.begin(), params.end());
    const QString packet = QString::fromUtf8(writeDataPacket(request));
    return m_channel.call({ appserver::nameSpace(), QString::fromUtf16(operation), effect },
        { { QString::fromUtf16(appserver::providerNamePart), soap::SoapValue::fromString(providerName) },
            { QString::fromUtf16(appserver::paramsPart), soap::SoapValue::fromString(packet) } });
}

ProviderRecords SoapConnection::getRecords(const QString& providerName, Params& params)
{
    const soap::SoapMessage answer
        = call(appserver::getRecordsOperation, soap::CallEffect::Reads, providerName, params);
    // Decoded before the outputs are taken, so a bad records packet throws while the caller's
    // params are still unchanged.
    DataPacket records = readAnswerPacket(answer.returnValue(), providerName, u"records");
    takeOutputs(params,
        readAnswerPacket(answer.part(appserver::paramsPart), providerName, u"parameters").params,
        providerName);
    return { std::move(records.fields), std::move(records.rows) };
}

void SoapConnection::execute(const QString& providerName, Params& params)
{
    const soap::SoapMessage answer
        = call(appserver::executeOperation, soap::CallEffect::Changes, providerName, params);
    takeOutputs(params,
        readAnswerPacket(answer.part(appserver::paramsPart), providerName, u"parameters").params,
        providerName);
}

} // namespace dataset
