#pragma once

#include "components/common/HttpStatusText.h"

#include "platform/Error.h"

#include <QString>

namespace soap {
class SoapError;
}

namespace components {

// A failure as a worker reports it to its form: the text to show and its code, which is an HTTP
// status, -1 when the service answered False, and 0 otherwise.
struct WorkerFailure {
    QString message;
    int code = 0;
};

// How the connection dialog and the notice window show a failure: "(code) message" when the code is
// an HTTP status (above 0), the message alone otherwise.
QString withStatusCode(const WorkerFailure& failure);

// How a SOAP failure leaves a worker: a failed HTTP exchange (an error status, or no usable
// connection, which carries status 0) is worded by HTTPStatusText and keeps its status as the code;
// a SOAP fault or an unreadable answer keeps its own text with code 0.
WorkerFailure soapFailure(const soap::SoapError& error, StatusWording wording);

// Raised inside a worker to report a failure with its code.
class WorkerError : public platform::Error {
public:
    explicit WorkerError(WorkerFailure failure);
    const WorkerFailure& failure() const { return m_failure; }

private:
    WorkerFailure m_failure;
};

// The silent abort: a worker that raises it ends without reporting anything.
class WorkerAbort : public platform::Error {
public:
    WorkerAbort()
        : Error(QStringLiteral("worker aborted"))
    {
    }
};

} // namespace components
