/*
 * Owns the one running fake of a test class. start or startWithTls must come before reset and
 * baseUrl, which use the exchange without checking that it exists.
 */
#include "fakes/exchange/ExchangeFixture.h"

#include "fakes/exchange/Fixtures.h"

namespace fakeexchange {

ExchangeFixture::ExchangeFixture(QString scenarioFile)
    : m_scenarioFile(std::move(scenarioFile))
{
}

ExchangeFixture::~ExchangeFixture() = default;

void ExchangeFixture::start()
{
    m_exchange = std::make_unique<FakeExchange>(Scenario::fromFile(scenarioPath(m_scenarioFile)));
    m_exchange->start();
}

void ExchangeFixture::startWithTls(const testsupport::TlsIdentity& identity)
{
    m_exchange = std::make_unique<FakeExchange>(Scenario::fromFile(scenarioPath(m_scenarioFile)));
    m_exchange->setTls(identity);
    m_exchange->start();
}

void ExchangeFixture::reset()
{
    // The file is read again because tests may alter the scenario in place; the server keeps
    // running, so addresses handed out earlier still hold.
    m_exchange->scenario() = Scenario::fromFile(scenarioPath(m_scenarioFile));
    m_exchange->requests().clear();
    m_exchange->calls().clear();
    m_exchange->clearReplies();
}

QString ExchangeFixture::baseUrl() const
{
    return m_exchange->url(QString()).toString(QUrl::StripTrailingSlash);
}

} // namespace fakeexchange
