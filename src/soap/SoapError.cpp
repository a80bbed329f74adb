/*
 * Builds the SOAP layer's errors; the fault factory goes through the public constructor, then
 * fills the fields that the constructor leaves empty.
 */
#include "soap/SoapError.h"

namespace soap {

SoapError::SoapError(Kind kind, QString message, int httpStatus)
    : Error(std::move(message))
    , m_kind(kind)
    , m_httpStatus(httpStatus)
{
}

SoapError SoapError::fault(
    QString faultCode, QString faultString, QString detailClass, QString detailMessage, int httpStatus)
{
    // The fault string becomes the base error's message, so no separate member keeps it.
    SoapError error(Kind::Fault, std::move(faultString), httpStatus);
    error.m_faultCode = std::move(faultCode);
    error.m_detailClass = std::move(detailClass);
    error.m_detailMessage = std::move(detailMessage);
    return error;
}

} // namespace soap
