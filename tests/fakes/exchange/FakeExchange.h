#pragma once

#include "Scenario.h"

#include "support/HttpServer.h"
#include "support/WaitableLog.h"

#include <QVariantMap>

namespace fakeexchange {

// One SOAP call as the exchange understood it: the service from the path, the operation, the
// SOAPAction header as sent and every parameter by name (scalars as their text, arrays as lists).
struct RecordedCall {
    QString service;
    QString operation;
    QString soapAction;
    QVariantMap params;
};

// The exchange's SOAP services on one loopback port, answering from a scenario: "POST
// /soap/<service>" with the operation named by the SOAPAction header and the body. It records
// every call (and, through the server base, every raw request), compresses answers with zlib when
// the scenario says so, and injects the faults the scenario scripts.
class FakeExchange : public testsupport::HttpServer {
public:
    explicit FakeExchange(const Scenario& scenario = Scenario());
    ~FakeExchange() override;

    // The scenario may be changed while the exchange runs.
    Scenario& scenario() { return m_scenario; }
    testsupport::WaitableLog<RecordedCall>& calls() { return m_calls; }
    // The temporary key's signature the first signed sign-in carried; empty when none came.
    QString sentLoginSignature();

    // "<base>/soap/<service>".
    QUrl serviceUrl(const QString& service) const { return url(QStringLiteral("/soap/") + service); }

private:
    testsupport::HttpReply answer(const testsupport::HttpRequest& request);

    Scenario m_scenario;
    testsupport::WaitableLog<RecordedCall> m_calls;
};

} // namespace fakeexchange
