#include "components/noticeboard/zkrBackgroundFm.h"

#include "platform/gui/MessageBox.h"

namespace noticeboard {

TfmBackground::TfmBackground(MessageBoardInputs inputs)
    : WorkerWaitWindow(QStringLiteral("fmBackground"), QStringLiteral("Ожидайте, идет получение данных..."),
        [inputs] { return std::make_unique<TMessageBoardThread>(inputs); })
{
}

void TfmBackground::failed(const components::WorkerFailure& failure)
{
    // The box carries the wait window's own (empty) caption.
    platform::MessageBox::show(this, components::withStatusCode(failure), windowTitle());
}

} // namespace noticeboard
