#pragma once

#include "soap/SoapValue.h"

#include <QByteArray>

namespace soap {

inline constexpr char envelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char encodingNamespace[] = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr char xsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

// What a call does on the server's side. A call that changes the server's data goes at most once:
// the transport never sends it again on its own (see SoapChannel::call).
enum class CallEffect { Reads, Changes };

// An operation of an invokable interface: its namespace and name. The SOAP action is the namespace,
// "#" and the operation's name.
struct SoapOperation {
    QString ns;
    QString name;
    CallEffect effect = CallEffect::Reads;

    QByteArray soapAction() const { return (ns + u'#' + name).toUtf8(); }
};

// The namespace of an interface registered without one: "urn:<unit>-<interface>".
QString defaultInterfaceNamespace(const QString& unit, const QString& interfaceName);

// SOAP 1.1 RPC/encoded envelopes. Parts go in the order given, each with its xsi:type; arrays as
// SOAP-ENC:Array with their arrayType; structs as multi-reference elements after the operation
// element (href="#1" from where they are used). A string that XML cannot carry raises SoapError
// (Request).
QByteArray writeRequest(const SoapOperation& operation, const QList<SoapPart>& parts);
// The response of an operation, for the test doubles of the exchange's services: the element
// "<operation>Response" with the return part (if any) first, then the var and out parts.
QByteArray writeResponse(const SoapOperation& operation, const QList<SoapPart>& parts);
// A fault whose detail names the remotable exception class (no detail when the class is empty).
QByteArray writeFault(const QString& faultCode, const QString& faultString, const SoapType& detailClass = {},
    const QString& detailMessage = {});

} // namespace soap
