#pragma once

#include "fakes/exchange/FakeExchange.h"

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
    void reset();

    FakeExchange* operator->() const { return m_exchange.get(); }
    // The exchange's base address without a trailing slash.
    QString baseUrl() const;

private:
    QString m_scenarioFile;
    std::unique_ptr<FakeExchange> m_exchange;
};

} // namespace fakeexchange
