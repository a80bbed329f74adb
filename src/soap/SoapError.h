#pragma once

#include "platform/Error.h"

#include <QString>

namespace soap {

// The one failure shape of the SOAP layer. Callers word it for the user: a fault shows its text,
// an HTTP error is worded by its status, and the transport texts are fixed English phrases that the
// callers' phrase rules look for (status 0).
class SoapError : public platform::Error {
public:
    enum class Kind {
        Fault, // the server answered with a SOAP fault
        Http, // the server answered with a status of 300 or more and no fault
        Connect, // no connection with the server or the proxy could be made
        Reset, // the connection was closed before the answer was complete
        Timeout, // inactivity time-out or total deadline
        Tls, // the secure connection could not be established
        Transport, // any other network failure
        Response, // the answer could not be inflated or read
        Request, // the request could not be written (a value that XML cannot carry)
        Cancelled, // the channel was aborted (SoapChannel::abort)
    };

    SoapError(Kind kind, QString message, int httpStatus = 0);
    static SoapError fault(
        QString faultCode, QString faultString, QString detailClass, QString detailMessage, int httpStatus);

    Kind kind() const { return m_kind; }
    int httpStatus() const { return m_httpStatus; }
    // Fault only: the fault code, the remotable exception class named by the detail, and the
    // detail's own message when it carries one.
    const QString& faultCode() const { return m_faultCode; }
    const QString& detailClass() const { return m_detailClass; }
    const QString& detailMessage() const { return m_detailMessage; }

    // The request went out whole and no answer came (reset, cut or time-out after sending, or an
    // abort while waiting): whether the server acted on it cannot be known. A failure before the
    // request was sent whole, or with an answer, is never of this sort.
    bool outcomeUnknown() const { return m_outcomeUnknown; }
    void setOutcomeUnknown() { m_outcomeUnknown = true; }

private:
    Kind m_kind;
    int m_httpStatus;
    QString m_faultCode;
    QString m_detailClass;
    QString m_detailMessage;
    bool m_outcomeUnknown = false;
};

// The transport texts (English, fixed: callers search them).
namespace transportText {
inline constexpr char connect[] = "A connection with the server could not be established";
inline constexpr char reset[] = "The connection with the server was reset";
inline constexpr char timeout[] = "The operation timed out";
inline constexpr char tlsPrefix[] = "The secure connection could not be established: ";
inline constexpr char cancelled[] = "The operation was cancelled";
inline constexpr char outOfMemory[] = "There is not enough memory to read the response";
} // namespace transportText

} // namespace soap
