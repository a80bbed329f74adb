#pragma once

#include "ServiceContract.h"

#include "soap/SoapValue.h"

#include <optional>

namespace fakeexchange {

// What the exchange refuses in a request for the operation, in words that name the part: a part
// missing, misnamed, unexpected, sent twice, out of order or not of its declared type (struct
// members and array items included). Nothing when the request is one the exchange accepts.
//
// Types are checked as a SOAP 1.1 peer may send them: xsi:type absent (the text must then be of
// the type) or naming the declared type; a struct typed by its class, or untyped; arrays with any
// item element name; xsi:nil for strings, arrays and structs.
std::optional<QString> requestProblem(const OperationSpec& operation, const QList<soap::SoapPart>& parts);

} // namespace fakeexchange
