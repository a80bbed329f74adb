#pragma once

// The data module of a test against the fake exchange of its class.
#include "bidloader/datamodule/data_Unit.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "platform/Settings.h"

#include <memory>

// Before each test: the settings at their defaults, the exchange back at its scenario with nothing
// recorded, and a fresh data module pointed at it as the connect sequence leaves it.
inline std::unique_ptr<Tdata_Mod> freshDataModuleAt(fakeexchange::ExchangeFixture& exchange)
{
    platform::Settings::resetToDefaults();
    exchange.reset();
    auto dataMod = std::make_unique<Tdata_Mod>();
    dataMod->setLoaderAddress(exchange->serviceUrl(QStringLiteral("Idorv_Loader")));
    return dataMod;
}
