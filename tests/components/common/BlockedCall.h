#pragma once

#include "ScriptedWorker.h"

#include "support/HttpServer.h"

#include <memory>

namespace testworker {

// A form whose worker waits in a SOAP call to a server that took the request and never answers.
struct BlockedCall {
    testsupport::HttpServer server;
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    Form form;

    BlockedCall()
    {
        server.setHandler(
            [](const testsupport::HttpRequest&) { return testsupport::HttpReply::neverAnswer(); });
        server.start();
        probe->url = server.url(QStringLiteral("/soap/IZOKRInfo"));
        form.startAttempt(Action::CallServer, probe);
    }

    // The worker's request reached the server: the call now waits.
    bool waiting() { return server.requests().count() == 1; }
};

} // namespace testworker
