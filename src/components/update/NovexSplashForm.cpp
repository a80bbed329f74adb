#include "components/update/NovexSplashForm.h"

#include "components/common/WorkerLink.h"
#include "components/update/NovexThread.h"
#include "platform/Cp1251.h"

namespace update {

TFormSplashNovex::TFormSplashNovex()
    : WaitWindow(QStringLiteral("FormSplashNovex"), QStringLiteral("Ожидайте, идет проверка обновлений..."))
    , m_workers(new components::WorkerLink(this))
{
}

bool TFormSplashNovex::InProcess() const
{
    return m_workers->inProcess();
}

UpdateThreadInputs TFormSplashNovex::GetData() const
{
    return { FSoftwareID, FVersion, FURL, FProxy };
}

void TFormSplashNovex::startWaiting()
{
    m_workers->start(
        std::make_unique<TUpdateThread>(GetData()),
        [this](const VersionReplyParts& reply) { SendData(reply); },
        [this](const components::WorkerFailure& failure) { SendError(failure); });
}

void TFormSplashNovex::stopWaiting()
{
    m_workers->detach();
}

void TFormSplashNovex::SendData(const VersionReplyParts& reply)
{
    FErrMsg = reply.strErrMsg;
    FErrCode = reply.iErrCode;
    FDelivered = true;
    accept();
}

void TFormSplashNovex::SendError(const components::WorkerFailure& failure)
{
    // The version check shows the failure without its status code.
    FErrMsg = platform::keptByCp1251(failure.message);
    FErrCode = 1;
    FDelivered = true;
    reject();
}

} // namespace update
