#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace fakeexchange {

class Scenario;
struct Reply;

// The XML Schema types the exchange's services use on the wire.
enum class WireType { Int, String, Double, Boolean, StringArray };

struct PartSpec {
    QString name;
    WireType type;
    bool isVar = false; // sent by the client and sent back in the response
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
