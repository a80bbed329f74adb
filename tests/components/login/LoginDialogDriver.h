#pragma once

#include "components/login/ClientLoginFm.h"
#include "support/ModalDialogDriver.h"

#include <QTest>

#include <functional>

namespace logintest {

// Runs `action` on the sign-in dialog once it shows; a check that fails inside the action closes
// the dialog, so the test ends with its failure instead of waiting on the dialog for ever.
inline testsupport::ModalDialogDriver onDialog(std::function<void(login::TfmClientLogin*)> action)
{
    return testsupport::ModalDialogDriver::of<login::TfmClientLogin>(
        QStringLiteral("fmClientLogin"),
        [action = std::move(action)](login::TfmClientLogin* dialog) {
            action(dialog);
            if (QTest::currentTestFailed())
                dialog->reject();
        },
        20000);
}

} // namespace logintest
