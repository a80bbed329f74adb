/*
 * Turns each HTTP request into one SOAP answer. The path picks the service, the envelope gives the
 * operation and its parameters, and the contract checks run before a precheck or the scenario
 * supplies a Reply. Some faults in that Reply end the request at once; otherwise its values are
 * written as an envelope, shaped, and perhaps delayed or cut short. A call is logged as soon as
 * its envelope has been read, so calls refused later are in the log too, while a wrong path, a
 * wrong method or an unreadable envelope leaves no entry there.
 */
#include "FakeExchange.h"

#include "DataSetService.h"
#include "EnvelopeCodec.h"
#include "LoaderService.h"
#include "ReplyBody.h"
#include "RequestCheck.h"
#include "ServiceContract.h"

#include <stdexcept>

namespace fakeexchange {
namespace {

using testsupport::HttpReply;
using testsupport::HttpRequest;

const QByteArray xmlContentType = QByteArrayLiteral("text/xml; charset=utf-8");
const QString soapPathPrefix = QStringLiteral("/soap/");

HttpReply faultReply(const QString& code, const QString& text, const QString& detailClass = {})
{
    return HttpReply::withStatus(500, writeFault(code, text, detailClass), xmlContentType);
}

// "urn:...#Operation", with or without the quotes the client puts around it.
QString actionOperation(const QByteArray& header)
{
    QString action = QString::fromUtf8(header).trimmed();
    if (action.size() >= 2 && action.startsWith(u'"') && action.endsWith(u'"'))
        action = action.mid(1, action.size() - 2);
    // The last '#' splits the action: "urn:X#Op" gives Op, and a header without '#' gives an empty
    // string.
    const qsizetype hash = action.lastIndexOf(u'#');
    return hash < 0 ? QString() : action.mid(hash + 1);
}

// The var parts to send back: what the reply scripts, else the value the client sent.
QVariantMap varParts(const OperationSpec& operation, const QVariantMap& sent, const QVariantMap& scripted)
{
    QVariantMap out;
    // Being present in the script is what counts, not the value, so a scripted empty string still
    // replaces what the client sent.
    for (const PartSpec& part : operation.params) {
        if (part.isReturned())
            out.insert(
                part.name, scripted.contains(part.name) ? scripted.value(part.name) : sent.value(part.name));
    }
    return out;
}

} // namespace

FakeExchange::FakeExchange(const Scenario& scenario)
    : m_scenario(scenario)
{
    setHandler([this](const HttpRequest& request) { return answer(request); });
}

FakeExchange::~FakeExchange()
{
    // Stopped here and not left to the base class: the handler captures this, and m_scenario and
    // m_calls are destroyed before the base destructor runs.
    stop();
}

HttpReply FakeExchange::answer(const HttpRequest& request)
{
    // The services live at "<base>/soap/<service>", whatever path the base address has.
    const QString path = request.path();
    // For "/a/soap/ILoginSRV" the prefix is found at 2 and is 6 long, so the name starts at 8. The
    // last match counts, which lets the base path itself contain "/soap/".
    const qsizetype soap = path.lastIndexOf(soapPathPrefix);
    const ServiceSpec* service = soap < 0 ? nullptr : findService(path.mid(soap + soapPathPrefix.size()));
    if (!service)
        return HttpReply::withStatus(404, "No service at " + path.toUtf8());
    if (request.method != "POST")
        return HttpReply::withStatus(405, "SOAP services answer POST only").header("Allow", "POST");

    IncomingCall call;
    try {
        call = readCall(request.body);
    } catch (const std::exception& e) {
        return faultReply(QStringLiteral("SOAP-ENV:Client"), QString::fromUtf8(e.what()));
    }
    // The dataset service shares the bid-loading service's address; its namespace tells them apart.
    if (service == &loaderService() && call.nameSpace == dataSetService().nameSpace)
        service = &dataSetService();
    const QString soapAction = QString::fromUtf8(request.headers.value("SOAPAction"));
    m_calls.append({ service->name, call.operation, soapAction, call.params });

    const OperationSpec* operation = service->operation(call.operation);
    if (!operation || call.nameSpace != service->nameSpace)
        return faultReply(QStringLiteral("SOAP-ENV:Client"),
            QStringLiteral("No operation %1 in namespace %2").arg(call.operation, call.nameSpace));
    // The header and the body must name the same operation, compared with regard to case.
    if (actionOperation(request.headers.value("SOAPAction")) != operation->name)
        return faultReply(QStringLiteral("SOAP-ENV:Client"),
            QStringLiteral("SOAPAction %1 does not name %2").arg(soapAction, operation->name));
    // The parts are checked against the contract before any scripted reply is looked at.
    if (const std::optional<QString> problem = requestProblem(*operation, call.parts))
        return faultReply(QStringLiteral("SOAP-ENV:Client"),
            QStringLiteral("Invalid request %1: %2").arg(operation->name, *problem));

    // A precheck that returns a reply settles the call, and the scenario is not asked here. A
    // precheck that wants scripted replies to win has to look them up itself, as the one for
    // LoginByPassword does.
    std::optional<Reply> reply;
    if (operation->precheck)
        reply = operation->precheck(call.params, m_scenario);
    if (!reply)
        reply = m_scenario.reply(service->name, operation->name, call.params);
    if (!reply)
        return faultReply(QStringLiteral("SOAP-ENV:Server"),
            QStringLiteral("The scenario has no answer for %1.%2").arg(service->name, operation->name));

    const Fault& fault = reply->fault;
    switch (fault.kind) {
    case Fault::Kind::HttpStatus: return HttpReply::withStatus(fault.httpStatus, fault.faultString.toUtf8());
    case Fault::Kind::SoapFault: return faultReply(fault.faultCode, fault.faultString, fault.detailClass);
    case Fault::Kind::Reset: return HttpReply::resetWithoutAnswer();
    case Fault::Kind::Lost: return HttpReply::closeWithoutAnswer();
    case Fault::Kind::Malformed:
        return HttpReply::ok(
            malformedBody(operation->name, reply->form, m_scenario.compress()), xmlContentType);
    // These kinds still need a full envelope; the delay and the cut are applied to the finished
    // reply below.
    case Fault::Kind::None:
    case Fault::Kind::Delay:
    case Fault::Kind::Truncate: break;
    }

    QByteArray envelope
        = writeAnswer(*service, *operation, reply->result, varParts(*operation, call.params, reply->out));
    // Addresses in answers (the service locator's) name this exchange as "{base}": its port is
    // chosen when it starts.
    envelope.replace("{base}", url(QString()).toString(QUrl::StripTrailingSlash).toUtf8());
    // Shaping follows the address replacement because the "{base}" marker could not be found in
    // compressed bytes.
    HttpReply httpReply
        = HttpReply::ok(shapeBody(envelope, reply->form, m_scenario.compress()), xmlContentType);
    if (fault.kind == Fault::Kind::Delay)
        httpReply.delayed(fault.delayMs);
    if (fault.kind == Fault::Kind::Truncate)
        httpReply.truncatedAfter(fault.truncateAt);
    return httpReply;
}

QString FakeExchange::sentLoginSignature()
{
    // The search ends at the first call of this operation, even if it carried no signature; later
    // sign-ins are not looked at.
    for (const RecordedCall& call : m_calls.entries())
        if (call.operation == QLatin1String("LoginByElectronicSignature"))
            return call.params.value(QStringLiteral("AuthorisationData"))
                .toMap()
                .value(QStringLiteral("TempKeySignature"))
                .toString();
    return {};
}

} // namespace fakeexchange
