/*
 * Translates between SOAP envelopes and the plain Qt values that the fake services work with.
 * readCall() turns a request into an operation name and a map of values, going down through arrays
 * and structs with plainValue(). writeAnswer() goes the other way, with wireValue() led by the
 * declared type of each part and not by the type of the value it is given.
 */
#include "EnvelopeCodec.h"

#include "soap/SoapEnvelopeReader.h"
#include "soap/SoapEnvelopeWriter.h"
#include "soap/SoapError.h"

#include <stdexcept>

namespace fakeexchange {
namespace {

QVariant plainValue(const soap::SoapValue& value)
{
    switch (value.kind()) {
    // Null becomes a null string, so a service reads it as empty text.
    case soap::SoapValue::Kind::Null: return QString();
    case soap::SoapValue::Kind::Scalar: return value.text();
    case soap::SoapValue::Kind::Array: {
        // Arrays of text as string lists, arrays of structs as lists of member maps.
        QVariantList items;
        // One struct among the items is enough to make the whole array a list of variants. Two
        // texts give a string list, and so does an empty array.
        bool allText = true;
        for (const soap::SoapValue& item : value.items()) {
            allText = allText && item.kind() != soap::SoapValue::Kind::Struct;
            items.append(plainValue(item));
        }
        return allText ? QVariant(value.toStringList()) : QVariant(items);
    }
    case soap::SoapValue::Kind::Struct: {
        QVariantMap members;
        for (const soap::SoapMember& member : value.members())
            members.insert(member.name, plainValue(member.value));
        return members;
    }
    }
    return {};
}

// A value of the declared type; a struct's members come from the map of the values given (the
// members the client sent, or those the reply scripts), an array of structs from a list of them.
soap::SoapValue wireValue(WireType type, const StructSpec* structure, const QVariant& value)
{
    switch (type) {
    case WireType::Int: return soap::SoapValue::fromInt(value.toInt());
    case WireType::String: return soap::SoapValue::fromString(value.toString());
    case WireType::Double: return soap::SoapValue::fromDouble(value.toDouble());
    case WireType::Boolean:
        // A var part echoed back arrives as its text "true"/"false".
        if (value.typeId() == QMetaType::QString)
            return soap::SoapValue::fromBool(value.toString() == QLatin1String("true"));
        return soap::SoapValue::fromBool(value.toBool());
    case WireType::StringArray: return soap::SoapValue::fromStringList(value.toStringList());
    case WireType::Struct: {
        if (!structure)
            break;
        const QVariantMap given = value.toMap();
        QList<soap::SoapMember> members;
        // The declaration sets which members are written and in what order. Given values with
        // other names are dropped, and a missing one is converted from an invalid QVariant, giving
        // 0, empty text or false for the simple types.
        for (const StructMember& member : structure->members)
            members.append(
                { member.name, wireValue(member.type, member.structure, given.value(member.name)) });
        return soap::SoapValue::object({ structure->nameSpace, structure->name }, members);
    }
    case WireType::StructArray: {
        if (!structure)
            break;
        QList<soap::SoapValue> items;
        // Each item is written as a struct of the same declaration, so the rule for missing
        // members holds for it too.
        for (const QVariant& item : value.toList())
            items.append(wireValue(WireType::Struct, structure, item));
        return soap::SoapValue::array(items, { structure->nameSpace, structure->name });
    }
    }
    return {};
}

} // namespace

IncomingCall readCall(const QByteArray& body)
{
    try {
        const soap::SoapMessage message = soap::readEnvelope(body);
        IncomingCall call;
        call.nameSpace = message.ns;
        call.operation = message.element;
        // Parts are keyed by name, so a repeated name keeps the last value; the untranslated parts
        // are stored beside the map.
        for (const soap::SoapPart& part : message.parts())
            call.params.insert(part.name, plainValue(part.value));
        call.parts = message.parts();
        return call;
    } catch (const soap::SoapError& e) {
        // Rethrown as a standard exception, so callers need not know the SOAP error type, with the
        // reader's own message kept after the prefix.
        throw std::runtime_error(std::string("not a SOAP request: ") + e.what());
    }
}

QByteArray writeAnswer(const ServiceSpec& service, const OperationSpec& operation, const QVariant& result,
    const QVariantMap& varParts)
{
    QList<soap::SoapPart> parts;
    // The return part comes before the var parts and is left out when the operation declares no
    // result.
    if (operation.result)
        parts.append({ QStringLiteral("return"), wireValue(*operation.result, nullptr, result) });
    for (const PartSpec& part : operation.params) {
        // Input parts are not echoed. A returned part that the service gave no value is still
        // written, converted from an invalid QVariant.
        if (part.isReturned())
            parts.append({ part.name, wireValue(part.type, part.structure, varParts.value(part.name)) });
    }
    return soap::writeResponse({ service.nameSpace, operation.name }, parts);
}

QByteArray writeFault(const QString& code, const QString& text, const QString& detailClass)
{
    // Stays empty when no detail class is given; otherwise it names that class in the fake's own
    // namespace.
    soap::SoapType type;
    if (!detailClass.isEmpty())
        type = { QStringLiteral("urn:fakeexchange"), detailClass };
    return soap::writeFault(code, text, type);
}

} // namespace fakeexchange
