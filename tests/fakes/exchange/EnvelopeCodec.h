#pragma once

#include "ServiceContract.h"

#include "soap/SoapValue.h"

#include <QByteArray>
#include <QVariantMap>

namespace fakeexchange {

// A request envelope as the exchange reads it.
struct IncomingCall {
    QString nameSpace; // of the operation element
    QString operation; // its local name
    QVariantMap params; // scalars as their text, arrays as string lists, by part name
    QList<soap::SoapPart> parts; // as read, in the order sent
};

// Reads a request envelope; throws std::runtime_error when it is not one.
IncomingCall readCall(const QByteArray& body);

// The response envelope of an operation: the result first (when the operation has one), then
// every var part, typed as the operation declares them.
QByteArray writeAnswer(const ServiceSpec& service, const OperationSpec& operation, const QVariant& result,
    const QVariantMap& varParts);

// A SOAP fault envelope; the detail names the remotable exception class when one is given.
QByteArray writeFault(const QString& code, const QString& text, const QString& detailClass);

} // namespace fakeexchange
