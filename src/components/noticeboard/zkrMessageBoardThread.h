#pragma once

#include "components/common/ComponentWorker.h"
#include "soap/ProxySettings.h"

#include <QString>

namespace noticeboard {

// What the wait window hands a notice fetch when it starts (its get-data).
struct MessageBoardInputs {
    QString softwareId;
    QString url; // base URL of the notice service
    soap::TProxySettings proxy;
};

// One fetch of the notices. Delivers the notice text as the system's 8-bit code page holds it. The
// service's False is reported with its text and code -1, a failed HTTP exchange worded by the
// notices table with its status as the code.
class TMessageBoardThread : public components::TypedWorker<QString> {
public:
    explicit TMessageBoardThread(MessageBoardInputs inputs);

protected:
    QString call() override;

private:
    MessageBoardInputs m_inputs;
};

} // namespace noticeboard
