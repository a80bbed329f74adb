// The connect sequence: the connection settings, service location, the version check, sign-in, the
// channels pointed at the exchange and the notices.
#include "bidloader/mainwindow/ExchangeConnect.h"

#include "bidloader/datamodule/ConnectionSettings.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/ApplicationTerminate.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/session/SessionState.h"
#include "components/login/ClientLogin.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/update/Novex.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapError.h"

#include <QCoreApplication>

using pathloader::TPathLoader;

namespace {

// ConnectToExchange joins this to the loader's base path as it stands and adds no separator, so
// the leading slash is needed.
const QString kLoaderServicePath = QStringLiteral("/soap/Idorv_Loader");

// The sign-in roles that keep every view kind in the address-deal stage.
bool isFullRole(int role)
{
    // CheckVersionAndLogin reduces the sign-in role to this yes or no: roles 1, 3, 4 and 10 give
    // iRole 1, and a role such as 2 gives 0.
    return role == 1 || role == 3 || role == 4 || role == 10;
}

soap::TProxySettings proxyOf(const TPathLoader& loader)
{
    return { loader.Proxy(), loader.ProxyUserName(), loader.ProxyPassword() };
}

// A reply that names fewer than the four service addresses cannot be used.
void requireFourPaths(const TPathLoader& loader)
{
    // QStringList::at needs an index below the size, so the list must be longer than
    // piMessageBoard before CheckVersionAndLogin reads that entry.
    if (loader.Paths().size() <= pathloader::piMessageBoard)
        throw platform::UserError(
            QStringLiteral("Сервер подключения передал неполный список адресов сервисов: "
                           "%1 из 4")
                .arg(loader.Paths().size()));
}

// Ends the connect command early: the program is asked to end and nothing after this runs.
[[noreturn]] void terminateProgram()
{
    program::terminate();
    // The throw keeps the [[noreturn]] promise when terminate() comes back, and it unwinds the
    // callers so that no later connect step runs.
    throw CommandAborted();
}

} // namespace

ExchangeConnect::ExchangeConnect(
    SessionState& session, Tdata_Mod& data, const QString& programIniFile, QWidget* boxParent)
    : m_session(session)
    , m_data(data)
    , m_programIniFile(programIniFile)
    , m_boxParent(boxParent)
{
}

void ExchangeConnect::ReadConnectionSettings()
{
    // The update component's ini path is passed as a function, which leaves it to
    // readConnectionSettings whether and when to ask for it.
    const ConnectionSettings settings = readConnectionSettings(m_programIniFile,
        [this] { return m_data.UpdateComp1->GetIniPath(QCoreApplication::applicationFilePath()); });
    TPathLoader& loader = *m_data.PathLoader1;
    loader.setMenuID(settings.MenuID);
    loader.setPathLoaderURLType(settings.PathLoaderURLType);
    // The address is optional: without one in the settings the loader keeps the address it already
    // has.
    if (settings.PathLoaderURL)
        loader.setPathLoaderURL(*settings.PathLoaderURL);
    loader.setAllowSetProxy(settings.AllowSetProxy);
    loader.setProxy(settings.proxy.proxy);
    loader.setProxyUserName(settings.proxy.userName);
    loader.setProxyPassword(settings.proxy.password);
}

void ExchangeConnect::LocateServices()
{
    TPathLoader& loader = *m_data.PathLoader1;
    bool located = false;
    // Shows the box and then throws, so a handler that calls it never falls through to the code
    // after the try block. The throw starts inside a handler, so the sibling handlers do not catch
    // it.
    const auto advise = [this](int status, const QString& text) {
        platform::MessageBox::show(m_boxParent, locateErrorMessage(status, text), {},
            platform::MsgIcon::Information, platform::MsgButtons::Ok);
        throw CommandAborted();
    };
    try {
        ReadConnectionSettings();
        located = loader.Execute();
        if (located)
            requireFourPaths(loader);
    } catch (const soap::SoapError& error) {
        // SoapError has its own handler, placed first, because it carries an HTTP status for the
        // message; the general handler below can only pass 0.
        advise(error.httpStatus(), error.message());
    } catch (const std::exception& error) {
        advise(0, platform::messageOf(error));
    }
    // Execute can also fail by returning false, without an exception. This is tested outside the
    // try block, so the abort thrown here cannot reach the handlers above and be shown as an error
    // in locating the services.
    if (!located)
        terminateProgram();
    // Read back from the loader after Execute, not taken from the ini settings, so the session
    // gets the proxy triple the loader ended up with.
    const soap::TProxySettings proxy = proxyOf(loader);
    m_session.sProxy = proxy.proxy;
    m_session.sUserProxy = proxy.userName;
    m_session.sPasswordProxy = proxy.password;
}

// The order matters: the services must be located before their addresses are read, and sign-in is
// reached only after the version check. A step that calls terminateProgram leaves by
// CommandAborted, so the later ones do not run.
bool ExchangeConnect::CheckVersionAndLogin()
{
    LocateServices();
    const soap::TProxySettings proxy { m_session.sProxy, m_session.sUserProxy, m_session.sPasswordProxy };
    m_data.HTTPRIO1.setProxy(proxy);
    m_data.SoapConnection1.channel().setProxy(proxy);
    update::TUpdateComp& check = *m_data.UpdateComp1;
    check.setProxyServer(proxy.proxy);
    check.setProxyUser(proxy.userName);
    check.setProxyPass(proxy.password);

    const TPathLoader& loader = *m_data.PathLoader1;
    const QStringList paths = loader.Paths();
    check.setServerPath(paths.at(pathloader::piUpdate));
    // The loader address is built by appending to the base path, so an empty one would leave an
    // address with no server in it.
    if (loader.BasePath().isEmpty())
        terminateProgram();

    const QString programFile = QCoreApplication::applicationFilePath();
    check.PrepareFiles(programFile);
    // Any result but ucCurrent ends the program, so no one signs in from a program that did not
    // pass the version check.
    if (check.Execute() != update::ucCurrent)
        terminateProgram();

    login::TClientLogin& signIn = *m_data.ClientLogin1;
    signIn.setProxy(proxy.proxy);
    signIn.setProxyUserName(proxy.userName);
    signIn.setProxyPassword(proxy.password);
    signIn.setLoginURL(paths.at(pathloader::piLogin));
    if (!signIn.Execute())
        terminateProgram();
    // Written only after Execute has returned true: a sign-in that fails leaves the session's key,
    // trader and firm as they were.
    m_session.SessionKey = signIn.SessionKey();
    m_session.id_trader = signIn.TraderID();
    m_session.id_firm = signIn.FirmID();
    m_session.iRole = isFullRole(signIn.Role()) ? 1 : 0;

    noticeboard::TMessageBoard& board = *m_data.MessageBoard1;
    const soap::TProxySettings located = proxyOf(loader);
    board.setProxy(located.proxy);
    board.setProxyUserName(located.userName);
    board.setProxyPassword(located.password);
    // The board is only set up here; ConnectToExchange runs it once the loader address has been
    // set.
    board.setURL(paths.at(pathloader::piMessageBoard));
    return true;
}

bool ExchangeConnect::ConnectToExchange()
{
    if (!CheckVersionAndLogin())
        return false;
    m_data.setLoaderAddress(QUrl(m_data.PathLoader1->BasePath() + kLoaderServicePath));
    m_data.MessageBoard1->Execute();
    return true;
}
