/*
 * Gives the connection tests a fake exchange, a private home folder and a loader set up to ask
 * that exchange. Construction redirects the environment first and starts the exchange last, so
 * addresses can be taken as soon as the fixture exists. A test then prepares replies, builds a
 * loader and runs it through execute, which drives the dialog from within its own event loop.
 */
#include "ConnectionDialogFixture.h"

#include "platform/Settings.h"
#include "support/LoopbackServer.h"

#include <QJsonDocument>
#include <QPushButton>
#include <QTcpServer>

using pathloader::TPathLoader;

namespace {

// Environment names are case-sensitive and programs differ in which spelling they read, so both
// forms are cleared.
const char* const kProxyVariables[] = { "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
    "ALL_PROXY", "no_proxy", "NO_PROXY" };

} // namespace

ConnectionDialogFixture::ConnectionDialogFixture()
{
    isolateEnvironment(m_home);
    m_exchange.start();
}

ConnectionDialogFixture::~ConnectionDialogFixture() = default;

void ConnectionDialogFixture::isolateEnvironment(testsupport::TempFolder& home)
{
    // These variables hold for the whole process and are not put back, so the given folder has to
    // last as long as anything reads them.
    qputenv("HOME", home.makeFolder(QStringLiteral("home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.makeFolder(QStringLiteral("home/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.makeFolder(QStringLiteral("home/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", home.makeFolder(QStringLiteral("etc/xdg")).toUtf8());
    qputenv("XDG_DATA_DIRS", home.makeFolder(QStringLiteral("usr/share")).toUtf8());
    clearProxyEnvironment();
}

void ConnectionDialogFixture::clearProxyEnvironment()
{
    for (const char* variable : kProxyVariables)
        qunsetenv(variable);
}

QString ConnectionDialogFixture::locatorUrl() const
{
    return m_exchange.baseUrl();
}

QString ConnectionDialogFixture::deadUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedPort());
}

void ConnectionDialogFixture::reset()
{
    m_exchange.reset();
    platform::Settings::resetToDefaults();
}

// Text that is not valid JSON becomes an empty object here and is not reported.
void ConnectionDialogFixture::prependReply(const char* json)
{
    m_exchange->scenario().prependReply(QStringLiteral("IPathLoaderSrv"), QStringLiteral("GetDllPathAndMenu"),
        QJsonDocument::fromJson(json).object());
}

std::unique_ptr<TPathLoader> ConnectionDialogFixture::loader(const QStringList& urls)
{
    auto loader = std::make_unique<TPathLoader>();
    loader->setCaption(QStringLiteral("Кварис "));
    loader->setSoftwareID(QStringLiteral("{6F1A4C2E-0B7D-4E4B-9C51-3A2D8E7F9B10}"));
    loader->setPathLoaderURLType(TPathLoader::plCustom);
    // An empty list stands for the exchange's own locator, so the exchange must be running by now.
    loader->setPathLoaderURL(urls.isEmpty() ? QStringList { locatorUrl() } : urls);
    loader->setConnectionDelay(0);
    return loader;
}

bool ConnectionDialogFixture::execute(
    TPathLoader& loader, std::function<void(pathloader::TfmPathLoaderConnection*)> action)
{
    // Created before Execute, which blocks while the dialog is open; the action runs inside that
    // call.
    auto driver = testsupport::ModalDialogDriver::of<pathloader::TfmPathLoaderConnection>(
        QStringLiteral("fmPathLoaderConnection"),
        [action = std::move(action)](pathloader::TfmPathLoaderConnection* dialog) {
            action(dialog);
            if (dialog->isVisible())
                dialog->close(); // a failed check must not leave the test waiting for ever
        },
        15000);
    const bool result = loader.Execute();
    // Without this check a test would pass when its action, and the checks within it, had not run
    // at all.
    if (!driver.done())
        QTest::qFail("the connection dialog was never driven", __FILE__, __LINE__);
    return result;
}

void click(const QObject* dialog, const char* buttonName)
{
    // A missing button has already failed the test inside child, so nothing more is reported here.
    if (auto* button = child<QPushButton>(dialog, buttonName))
        QTest::mouseClick(button, Qt::LeftButton);
}
