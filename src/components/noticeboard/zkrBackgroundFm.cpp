#include "components/noticeboard/zkrBackgroundFm.h"

#include "components/common/WorkerLink.h"
#include "components/noticeboard/zkrMessageBoardThread.h"
#include "platform/MessageBox.h"

namespace noticeboard {

TfmBackground::TfmBackground()
    : WaitWindow(QStringLiteral("fmBackground"), QStringLiteral("Ожидайте, идет получение данных..."))
    , m_workers(new components::WorkerLink(this))
{
}

bool TfmBackground::InProcess() const
{
    return m_workers->inProcess();
}

MessageBoardInputs TfmBackground::GetData() const
{
    return { FSoftwareID, FURL, FProxy };
}

void TfmBackground::startWaiting()
{
    m_workers->start(
        std::make_unique<TMessageBoardThread>(GetData()),
        [this](const QString& response) { SendData(response); },
        [this](const components::WorkerFailure& failure) { SendError(failure); });
}

void TfmBackground::stopWaiting()
{
    m_workers->detach();
}

void TfmBackground::SendData(const QString& response)
{
    FResponse = response;
    accept();
}

void TfmBackground::SendError(const components::WorkerFailure& failure)
{
    // The box carries the wait window's own (empty) caption.
    platform::MessageBox::show(this, components::withStatusCode(failure), windowTitle());
    reject();
}

} // namespace noticeboard
