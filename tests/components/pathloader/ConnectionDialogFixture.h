#pragma once

#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "support/ModalDialogDriver.h"
#include "support/TempFolder.h"

#include "components/pathloader/zkrPathLoader.h"
#include "components/pathloader/zkrPathLoaderConnectionFm.h"

#include <QTest>

#include <functional>
#include <memory>

// What the tests of the connection dialog and menu share: a fake exchange with its service locator,
// a private home (so no real browser or desktop settings are read) and no proxy in the environment,
// and a way to run TPathLoader while a test drives its dialog.
class ConnectionDialogFixture {
public:
    ConnectionDialogFixture();
    ~ConnectionDialogFixture();

    fakeexchange::FakeExchange& exchange() { return *m_exchange; }
    testsupport::TempFolder& home() { return m_home; }

    // The exchange's base address as a locator URL.
    QString locatorUrl() const;
    // A locator URL where nothing listens.
    static QString deadUrl();

    // Puts the locator's scripted replies back and forgets the calls.
    void reset();
    // Makes the locator answer with these replies (the scenario's JSON form) before the usual ones.
    void prependReply(const char* json);

    // A component set up as the data module sets it up, asking this exchange without a delay.
    std::unique_ptr<pathloader::TPathLoader> loader(const QStringList& urls = {});

    // Runs Execute while `action` drives the connection dialog; the action must leave it closed.
    bool execute(
        pathloader::TPathLoader& loader, std::function<void(pathloader::TfmPathLoaderConnection*)> action);

    // Points HOME and the XDG folders into `home` and clears the proxy variables, so no real browser,
    // desktop or proxy settings are read.
    static void isolateEnvironment(testsupport::TempFolder& home);
    static void clearProxyEnvironment();

private:
    testsupport::TempFolder m_home;
    fakeexchange::ExchangeFixture m_exchange { QStringLiteral("pathloader.json") };
};

// A named child of the dialog; a missing one fails the test.
template<class Widget> Widget* child(const QObject* parent, const char* name)
{
    Widget* widget = parent->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        QTest::qFail(qPrintable(QStringLiteral("no %1").arg(QLatin1String(name))), __FILE__, __LINE__);
    return widget;
}

void click(const QObject* dialog, const char* buttonName);
