/*
 * Gives the wait window its name, its text and a factory that builds the worker from captured
 * inputs.
 */
#include "components/update/NovexSplashForm.h"

namespace update {

TFormSplashNovex::TFormSplashNovex(UpdateThreadInputs inputs)
    : WorkerWaitWindow(QStringLiteral("FormSplashNovex"),
        QStringLiteral("Ожидайте, идет проверка обновлений..."),
        [inputs] { return std::make_unique<TUpdateThread>(inputs); })
{
}

} // namespace update
