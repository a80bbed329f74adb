#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace fakeexchange {

class Scenario;
struct Reply;

// The XML Schema types the exchange's services use on the wire: xsd:int, xsd:string, xsd:double,
// xsd:boolean, a SOAP-encoded array of xsd:string, a remotable class and an array of one.
enum class WireType { Int, String, Double, Boolean, StringArray, Struct, StructArray };

struct StructSpec;

struct StructMember {
    QString name;
    WireType type;
    const StructSpec* structure = nullptr; // the class of a Struct member, the item class of a StructArray
};

// A remotable class sent as a multi-reference element: its namespace, name and members in order.
struct StructSpec {
    QString nameSpace;
    QString name;
    QList<StructMember> members;
};

// How a part travels: an in part in the request only, a var part in the request and back in the
// response, an out part in the response only.
enum class Direction { In, Var, Out };

// A parameter of an operation. The request holds the in and var parts, exactly, in declared order;
// the response the result, then the var and out parts.
struct PartSpec {
    QString name;
    WireType type;
    Direction direction = Direction::In;
    const StructSpec* structure = nullptr; // the class of a Struct part, the item class of a StructArray

    bool isSent() const { return direction != Direction::Out; }
    bool isReturned() const { return direction != Direction::In; }
};

// A rule the exchange applies before it looks at its scripted replies (the session-key check, the
// dataset providers); it answers in place of the scenario (drawing on its data as it needs), or
// returns nothing to let the scenario answer.
using Precheck = std::function<std::optional<Reply>(const QVariantMap& params, Scenario& scenario)>;

// One operation of a service as the exchange publishes it: its parts in order and its result.
struct OperationSpec {
    QString name;
    QList<PartSpec> params;
    std::optional<WireType> result;
    Precheck precheck;
};

struct ServiceSpec {
    QString name; // interface name, also the last element of the path "/soap/<name>"
    QString nameSpace; // namespace of the operation elements
    QList<OperationSpec> operations;

    const OperationSpec* operation(const QString& name) const;
};

// Every service the fake exchange speaks, looked up by interface name.
const ServiceSpec* findService(const QString& name);

// The bid-loading service.
const ServiceSpec& loaderService();

} // namespace fakeexchange
