/*
 * Converts failures between the forms a worker meets: a SOAP error becomes a text with a code, and
 * that pair becomes a displayed line or travels inside an exception.
 */
#include "components/common/WorkerFailure.h"

#include "soap/SoapError.h"

namespace components {

QString withStatusCode(const WorkerFailure& failure)
{
    // Code 404 with message "x" gives "(404) x"; 0 and -1 give "x".
    if (failure.code > 0)
        return u'(' + QString::number(failure.code) + QStringLiteral(") ") + failure.message;
    return failure.message;
}

WorkerFailure soapFailure(const soap::SoapError& error, StatusWording wording)
{
    using Kind = soap::SoapError::Kind;
    switch (error.kind()) {
    case Kind::Http:
    case Kind::Connect:
    case Kind::Reset:
    case Kind::Timeout:
    case Kind::Tls:
    case Kind::Transport:
        return { HTTPStatusText(error.httpStatus(), error.message(), wording), error.httpStatus() };
    case Kind::Fault:
    case Kind::Response:
    case Kind::Request:
    case Kind::Cancelled: break;
    }
    return { error.message(), 0 };
}

// The base takes its copy of the message first, before the failure is moved into the member.
WorkerError::WorkerError(WorkerFailure failure)
    : Error(failure.message)
    , m_failure(std::move(failure))
{
}

} // namespace components
