#include "components/noticeboard/zkrMessageBoardThread.h"

#include "components/common/WorkerFailure.h"
#include "components/noticeboard/zkrMessageBoardIntf.h"
#include "platform/Cp1251.h"
#include "soap/SoapChannel.h"

namespace noticeboard {

using components::StatusWording;

TMessageBoardThread::TMessageBoardThread(MessageBoardInputs inputs)
    : TypedWorker(StatusWording::NoticesAndSignIn)
    , m_inputs(std::move(inputs))
{
}

QString TMessageBoardThread::call()
{
    soap::SoapChannel& channel = this->channel();
    channel.setUrl(QUrl(m_inputs.url.trimmed() + QLatin1String(messageBoardServicePath)));
    channel.setProxy(m_inputs.proxy);
    // A SOAP failure leaves as it is: the worker thread words it by this worker's table.
    const NoticesAnswer answer = GetNotices(channel, m_inputs.softwareId);
    if (!answer.result)
        throw components::WorkerError({ answer.response, -1 });
    return platform::keptByCp1251(answer.response);
}

} // namespace noticeboard
