// Quits the application while a signed sign-in waits: "container" in the exchange's reply (a
// container of the key store), "service" in the crypto service's signature, "card" in the
// identity-card reader's. Each waits far longer than quitting waits for workers. Exit code 0 when
// the quit ended the wait and freed the worker's thread, and nothing was delivered.
#include "components/common/WorkerLink.h"
#include "components/common/WorkerThread.h"
#include "components/login/SignedLoginThreads.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/idcard/FakeCardReader.h"
#include "platform/Settings.h"
#include "support/HttpServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using platform::Setting;
using platform::Settings;

namespace {

std::unique_ptr<fakeexchange::FakeExchange> startedExchange()
{
    auto exchange = std::make_unique<fakeexchange::FakeExchange>(
        fakeexchange::Scenario::fromFile(QStringLiteral(HV_TEST_DATA_DIR "/exchange/login.json")));
    exchange->start();
    return exchange;
}

login::LoginConnection connectionTo(const QString& base)
{
    return { QStringLiteral("{7D3B2E51-4C1A-4F0E-9B6A-2F58C1D0A9E4}"), QStringLiteral("1.0.0.0"), base, {} };
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    // Far longer than quitting waits: only a wait that the quit ends ends in time.
    Settings::set(Setting::SoapTimeoutMs, 600000);

    std::unique_ptr<login::LoginWorker> worker;
    std::function<bool()> waiting; // the worker's request reached the peer that never answers
    testsupport::HttpServer silentExchange;
    std::unique_ptr<fakeexchange::FakeExchange> exchange;
    fakes::FakeCryptoService service;
    fakes::FakeCardReader reader;

    if (mode == QLatin1String("container")) {
        silentExchange.setHandler(
            [](const testsupport::HttpRequest&) { return testsupport::HttpReply::neverAnswer(); });
        silentExchange.start();
        signature::TContainerInfo container;
        container.ContainerName = QStringLiteral("broker");
        container.FQCN = QStringLiteral("p75/broker");
        container.ProviderType = 75;
        worker = std::make_unique<login::TClienLoginThreadDS>(container, QString(),
            connectionTo(QStringLiteral("http://127.0.0.1:%1").arg(silentExchange.port())));
        waiting = [&] { return silentExchange.requests().count() == 1; };
    } else if (mode == QLatin1String("service")) {
        service.script(fakes::CryptoServiceReply::silence());
        service.start();
        Settings::set(Setting::CryptoServicePort, service.port());
        exchange = startedExchange();
        signature::TContainerInfo container;
        container.ContainerName = QStringLiteral("Сертификат криптосервиса");
        container.FQCN = QStringLiteral("01AB");
        container.ProviderType = signature::ServiceProviderType;
        worker = std::make_unique<login::TClienLoginThreadDS>(container, QStringLiteral("пароль"),
            connectionTo(QStringLiteral("http://127.0.0.1:%1").arg(exchange->port())));
        waiting = [&] { return service.requests().count() == 1; };
    } else if (mode == QLatin1String("card")) {
        reader.answerWith(testsupport::HttpReply::neverAnswer());
        reader.start();
        Settings::set(Setting::IdCardReaderUrl, reader.readerUrl());
        exchange = startedExchange();
        worker = std::make_unique<login::TClienLoginThreadIDCard>(
            connectionTo(QStringLiteral("http://127.0.0.1:%1").arg(exchange->port())));
        waiting = [&] { return reader.requests().count() == 1; };
    } else {
        std::fprintf(stderr, "usage: signed_quit_probe container|service|card\n");
        return 2;
    }

    QObject owner;
    auto* link = new components::WorkerLink(&owner);
    int deliveries = 0;
    link->start(
        std::move(worker), [&](const login::LoginResult&) { ++deliveries; },
        [&](const components::WorkerFailure&) { ++deliveries; });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (waiting())
            QCoreApplication::quit();
    });
    poll.start(1);
    const int rc = QCoreApplication::exec();
    const int left = components::liveWorkerCount();
    if (rc != 0 || left != 0 || deliveries != 0) {
        std::fprintf(stderr, "exit %d, worker threads left %d, deliveries %d\n", rc, left, deliveries);
        return 3;
    }
    return 0;
}
