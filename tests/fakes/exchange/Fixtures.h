#pragma once

#include <QByteArray>
#include <QString>

namespace fakeexchange {

// The literal envelope of one call of a service's operation in tests/data/exchange/<service>/:
// "request" or "response". A missing file ends the program: a test without its fixture is broken.
QByteArray envelopeFixture(const QString& service, const QString& operation, const QString& kind);

// tests/data/exchange/<name>.
QString scenarioPath(const QString& name);

} // namespace fakeexchange
