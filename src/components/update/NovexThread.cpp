#include "components/update/NovexThread.h"

#include "platform/Cp1251.h"
#include "soap/SoapChannel.h"

namespace update {

TUpdateThread::TUpdateThread(UpdateThreadInputs inputs)
    : TypedWorker(components::StatusWording::VersionCheck)
    , m_inputs(std::move(inputs))
{
}

VersionReplyParts TUpdateThread::call()
{
    soap::SoapChannel& channel = this->channel();
    channel.setUrl(QUrl(m_inputs.url + QLatin1String(updateSrvServicePath)));
    channel.setProxy(m_inputs.proxy);
    // A SOAP failure leaves as it is: the worker thread words it by this worker's table.
    VersionReplyParts reply = CheckVersionNew(channel, m_inputs.softwareId, m_inputs.version);
    reply.strErrMsg = platform::keptByCp1251(reply.strErrMsg);
    return reply;
}

} // namespace update
