/*
 * Serves the two dataset operations, which share answerProvider(). It reads the parameter packet,
 * checks it against the provider's declaration, looks for an answer and packs rows and output
 * parameters again. The answer is sought first in the bids held, then among the scripted replies,
 * then in the viewed-lot fallback. Helpers throw ScenarioError for bad scenario data, and
 * answerProvider() turns it into a fault. The parameter check has to come before the helpers that
 * look up sent values by name, as they rely on finding them.
 */
#include "DataSetService.h"

#include "GoodsSearchAnswers.h"
#include "LotDeletionAnswers.h"
#include "Scenario.h"
#include "StoredLotAnswers.h"
#include "ViewAnswers.h"
#include "ViewedConsigneeAnswers.h"

#include "dataset/AppServerIntf.h"
#include "dataset/DataPacket.h"
#include "dataset/DataPacketValues.h"
#include "dataset/DataSetError.h"
#include "platform/WireNumbers.h"

#include <QJsonArray>

#include <stdexcept>

namespace fakeexchange {
namespace {

using dataset::DataPacket;
using dataset::DataType;
using dataset::FieldDef;
using dataset::Param;
using dataset::ParamDirection;
using dataset::Record;

// Used both as the service's name and as the key under which scripted replies are looked up.
const QString serviceName = QStringLiteral("IAppServerSOAP");

// A mistake in the scenario's data, reported as a server fault so that it shows at once.
class ScenarioError : public std::runtime_error {
public:
    explicit ScenarioError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

Reply faultReply(const QString& code, const QString& text)
{
    Reply reply;
    reply.fault.kind = Fault::Kind::SoapFault;
    reply.fault.faultCode = code;
    reply.fault.faultString = text;
    return reply;
}

DataType typeNamed(const QString& name)
{
    const auto type = dataset::packet::typeFromName(name);
    if (!type)
        throw ScenarioError(QStringLiteral("unknown type \"%1\" in a provider declaration").arg(name));
    return *type;
}

// A value of the scenario (JSON) as a typed value: its text in the packet's wire form, read back.
QVariant scenarioValue(const QJsonValue& json, DataType type, const QString& name)
{
    QString text;
    switch (json.type()) {
    case QJsonValue::Null:
    // Null or absent gives an invalid QVariant and skips the parsing, so it is accepted for a
    // field or parameter of any type.
    case QJsonValue::Undefined: return {};
    case QJsonValue::Bool: text = json.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
    case QJsonValue::Double: {
        const double number = json.toDouble();
        // Whole numbers are written without a fraction, so that 3.0 becomes "3" and can be parsed
        // for an integer type too; 2.5 takes the packet's own form for doubles.
        text = number == double(qint64(number)) ? QString::number(qint64(number))
                                                : platform::wireDouble(number);
        break;
    }
    case QJsonValue::String: text = json.toString(); break;
    default: throw ScenarioError(QStringLiteral("the value of \"%1\" is not a scalar").arg(name));
    }
    // Parsing the text for the declared type catches a scenario value that does not fit, such as a
    // word given for a number.
    auto value = dataset::packet::parseValue(text, type);
    if (!value)
        throw ScenarioError(QStringLiteral("\"%1\" is not a %2 value for \"%3\"")
                                .arg(text, dataset::packet::typeName(type), name));
    return *value;
}

QList<Param> declaredParams(const QJsonObject& provider)
{
    QList<Param> params;
    for (const QJsonValue& entry : provider.value(QStringLiteral("params")).toArray()) {
        const QJsonObject json = entry.toObject();
        Param param;
        param.name = json.value(QStringLiteral("name")).toString();
        param.type = typeNamed(json.value(QStringLiteral("type")).toString());
        const auto direction
            = dataset::packet::directionFromName(json.value(QStringLiteral("direction")).toString());
        // A missing or misspelled direction is refused, since the direction decides whether the
        // value returned is the one sent or the one in the reply.
        if (!direction)
            throw ScenarioError(QStringLiteral("parameter \"%1\" has no direction").arg(param.name));
        param.direction = *direction;
        params.append(param);
    }
    return params;
}

QList<FieldDef> declaredFields(const QJsonObject& provider)
{
    QList<FieldDef> fields;
    for (const QJsonValue& entry : provider.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject json = entry.toObject();
        // The order of the declaration is the order of the values in each record, as scenarioRow()
        // stores them by field index.
        fields.append({ json.value(QStringLiteral("name")).toString(),
            typeNamed(json.value(QStringLiteral("type")).toString()),
            json.value(QStringLiteral("width")).toInt() });
    }
    return fields;
}

template<typename List> qsizetype indexOfName(const List& items, const QString& name)
{
    // Names match without regard to case and the first match wins; -1 means none.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// What is wrong with the parameters sent, as the server words it; nothing when they agree.
std::optional<QString> paramProblem(const QList<Param>& declared, const QList<Param>& sent)
{
    // Passing this loop proves that each declared parameter was sent, so conditionValues() and
    // returnedParams() can index the sent list without testing for -1.
    for (const Param& param : declared) {
        const qsizetype found = indexOfName(sent, param.name);
        if (found < 0)
            return QStringLiteral("Parameter \"%1\" not found").arg(param.name);
        if (sent[found].type != param.type || sent[found].direction != param.direction)
            return QStringLiteral("Parameter \"%1\" must be of type %2, direction %3")
                .arg(param.name, dataset::packet::typeName(param.type),
                    dataset::packet::directionName(param.direction));
    }
    // Extra parameters are looked for last. With A and B declared and A and C sent, the problem
    // reported is the missing B, not the unknown C.
    for (const Param& param : sent) {
        if (indexOfName(declared, param.name) < 0)
            return QStringLiteral("Unknown parameter \"%1\"").arg(param.name);
    }
    return std::nullopt;
}

Record scenarioRow(const QJsonObject& row, const QList<FieldDef>& fields)
{
    // The record has one slot per declared field, so a row may leave fields out and name them in
    // any order; a name that is not declared is an error.
    Record record(fields.size());
    for (auto it = row.begin(); it != row.end(); ++it) {
        const qsizetype field = indexOfName(fields, it.key());
        if (field < 0)
            throw ScenarioError(QStringLiteral("row value of undeclared field \"%1\"").arg(it.key()));
        record[field] = scenarioValue(*it, fields[field].type, fields[field].name);
    }
    return record;
}

// The declared parameters with the values to return: inputs as sent, outputs from the reply.
QList<Param> returnedParams(const QList<Param>& declared, const QList<Param>& sent, const QVariantMap& out)
{
    QList<Param> params = declared;
    for (Param& param : params) {
        if (param.direction == ParamDirection::Input) {
            // Safe to index only because paramProblem() has already found this name among the sent
            // parameters.
            param.value = sent[indexOfName(sent, param.name)].value;
            continue;
        }
        // Parameters that are not plain inputs take their value from the reply, matched without
        // regard to case. One that the reply does not name keeps the value it has in the
        // declaration.
        for (auto it = out.begin(); it != out.end(); ++it) {
            if (it.key().compare(param.name, Qt::CaseInsensitive) == 0)
                param.value = scenarioValue(QJsonValue::fromVariant(*it), param.type, param.name);
        }
    }
    return params;
}

// The values sent, in their wire form under their declared names, for the replies' conditions.
QVariantMap conditionValues(const QList<Param>& declared, const QList<Param>& sent)
{
    QVariantMap values;
    for (const Param& param : declared) {
        const Param& value = sent[indexOfName(sent, param.name)];
        // Keys are spelled as declared, whatever case the client used, so conditions can rely on
        // one spelling. A value with no text form becomes an empty string.
        values.insert(param.name, dataset::packet::valueText(value.value, value.type).value_or(QString()));
    }
    return values;
}

QString packetText(const DataPacket& packet)
{
    // The packet travels as the text of a string part, so its UTF-8 bytes are decoded here;
    // answerProvider() encodes the incoming one the same way before reading it.
    return QString::fromUtf8(dataset::writeDataPacket(packet));
}

// The answers the exchange computes from the bids it holds; nothing when the provider is not one of
// them or the scenario holds no bids.
std::optional<Reply> answerFromBids(
    const QString& providerName, const QVariantMap& values, Scenario& scenario)
{
    if (providerName.compare(QStringLiteral("odpViewN"), Qt::CaseInsensitive) == 0)
        return answerViewPage(values, scenario);
    if (providerName.compare(QStringLiteral("odpDelLot"), Qt::CaseInsensitive) == 0)
        return answerLotDeletion(values, scenario);
    // From here on the helpers get the provider name and decide themselves whether to answer; an
    // empty result passes the call on to the next one.
    if (auto reply = answerGoodsSearch(providerName, values, scenario))
        return reply;
    if (auto reply = answerStoredLot(providerName, values, scenario))
        return reply;
    if (auto reply = answerViewedConsignees(providerName, values, scenario))
        return reply;
    return answerLotDetails(providerName, values, scenario);
}

std::optional<Reply> answerProvider(const QVariantMap& call, Scenario& scenario, bool withRecords)
{
    const QString providerName
        = call.value(QString::fromUtf16(dataset::appserver::providerNamePart)).toString();
    // An unknown provider is refused before its parameters are read, since there is no declaration
    // to check them against.
    const auto provider = scenario.provider(providerName);
    if (!provider)
        return faultReply(
            QStringLiteral("SOAP-ENV:Server"), QStringLiteral("Provider not found: %1").arg(providerName));
    try {
        DataPacket sent;
        // A packet that cannot be read is the caller's mistake and gets a Client fault; the outer
        // handler reports errors as Server faults.
        try {
            sent = dataset::readDataPacket(
                call.value(QString::fromUtf16(dataset::appserver::paramsPart)).toString().toUtf8());
        } catch (const dataset::DataSetError& e) {
            return faultReply(QStringLiteral("SOAP-ENV:Client"), e.message());
        }
        const QList<Param> declared = declaredParams(*provider);
        if (const auto problem = paramProblem(declared, sent.params))
            return faultReply(QStringLiteral("SOAP-ENV:Server"), *problem);
        // Refused before an answer is computed, because the helpers get the scenario as modifiable
        // and a refused call should not reach them.
        if (withRecords && !provider->contains(QStringLiteral("fields")))
            return faultReply(QStringLiteral("SOAP-ENV:Server"),
                QStringLiteral("Provider %1 returns no records").arg(providerName));

        const QVariantMap values = conditionValues(declared, sent.params);
        std::optional<Reply> reply = answerFromBids(providerName, values, scenario);
        // A fault from the bids is final: it goes back as it is, with no fallback to scripted
        // replies and no packets built around it.
        if (reply && reply->fault.kind != Fault::Kind::None)
            return reply;
        if (!reply)
            reply = scenario.reply(serviceName, providerName, values);
        // Tried after the scripted replies, so a scenario can override this answer with its own.
        if (!reply)
            reply = answerViewedLot(providerName, values, scenario);
        if (!reply)
            return faultReply(QStringLiteral("SOAP-ENV:Server"),
                QStringLiteral("The scenario has no answer for provider %1").arg(providerName));
        if (withRecords) {
            DataPacket records;
            records.fields = declaredFields(*provider);
            // The result arrives as a list of row maps and leaves as the text of one packet. Each
            // row goes back through JSON so that scenarioRow() can type it by the declared fields.
            for (const QVariant& row : reply->result.toList())
                records.rows.append(scenarioRow(QJsonObject::fromVariantMap(row.toMap()), records.fields));
            reply->result = packetText(records);
        }
        DataPacket params;
        // Built before the assignment below, which replaces the reply's output values, keyed by
        // parameter name, with a single part holding the whole packet.
        params.params = returnedParams(declared, sent.params, reply->out);
        reply->out = { { QString::fromUtf16(dataset::appserver::paramsPart), packetText(params) } };
        return reply;
    } catch (const std::exception& e) {
        return faultReply(QStringLiteral("SOAP-ENV:Server"),
            QStringLiteral("Scenario error for provider %1: %2")
                .arg(providerName, QString::fromUtf8(e.what())));
    }
}

ServiceSpec makeDataSetService()
{
    // Both operations take the same two parts. The parameters part is Var, so it is also sent back
    // and carries the output values.
    const QList<PartSpec> parts
        = { { QString::fromUtf16(dataset::appserver::providerNamePart), WireType::String },
              { QString::fromUtf16(dataset::appserver::paramsPart), WireType::String, Direction::Var } };
    ServiceSpec s;
    s.name = serviceName;
    s.nameSpace = dataset::appserver::nameSpace();
    // Fetching records returns a string, the packet of rows. Executing declares no result, so its
    // answer consists of the parameters part.
    s.operations = {
        { QString::fromUtf16(dataset::appserver::getRecordsOperation), parts, WireType::String,
            [](const QVariantMap& call, Scenario& scenario) {
                return answerProvider(call, scenario, true);
            } },
        { QString::fromUtf16(dataset::appserver::executeOperation), parts, std::nullopt,
            [](const QVariantMap& call, Scenario& scenario) {
                return answerProvider(call, scenario, false);
            } },
    };
    return s;
}

} // namespace

const ServiceSpec& dataSetService()
{
    // Built on the first call and kept for the life of the program, so the reference stays valid
    // for callers.
    static const ServiceSpec service = makeDataSetService();
    return service;
}

} // namespace fakeexchange
