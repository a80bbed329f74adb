#pragma once

#include "fakes/exchange/FakeExchange.h"
#include "support/LoopbackServer.h"

#include <QString>

#include <memory>

namespace fakeexchange {

// The fake exchange of a test class: started once (initTestCase) on a scenario file of the
// exchange's test data, and put back to that scenario with nothing recorded before each test (init).
class ExchangeFixture {
public:
    explicit ExchangeFixture(QString scenarioFile);
    ~ExchangeFixture();

    void start();
    // Started serving TLS with this identity.
    void startWithTls(const testsupport::TlsIdentity& identity);
    void reset();

    FakeExchange* operator->() const { return m_exchange.get(); }
    FakeExchange& operator*() const { return *m_exchange; }
    // The exchange's base address without a trailing slash.
    QString baseUrl() const;

private:
    QString m_scenarioFile;
    std::unique_ptr<FakeExchange> m_exchange;
};

} // namespace fakeexchange
