/*
 * Gives a worker its SOAP channel and its progress reporting, both governed by the one
 * cancellation.
 */
#include "components/common/ComponentWorker.h"

#include "components/common/WorkerFailure.h"
#include "soap/SoapChannel.h"

namespace components {

ComponentWorker::ComponentWorker(StatusWording wording)
    : m_wording(wording)
{
}

ComponentWorker::~ComponentWorker() = default;

void ComponentWorker::cancel()
{
    m_cancellation.cancel();
}

soap::SoapChannel& ComponentWorker::channel()
{
    if (!m_channel) {
        m_channel = std::make_unique<soap::SoapChannel>();
        // Registered before the check below, so a stop request is either seen by that check or,
        // coming later, aborts the channel through this step.
        m_channelAbort = m_cancellation.onCancel([channel = m_channel.get()] { channel->abort(); });
    }
    if (stopRequested())
        throw WorkerAbort();
    return *m_channel;
}

void ComponentWorker::reportProgress(std::any progress)
{
    if (m_progressSink && !stopRequested())
        m_progressSink(std::move(progress));
}

} // namespace components
