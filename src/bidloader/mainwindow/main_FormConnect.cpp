// The main window's connect sequence: the connection settings, service location, the version check,
// sign-in, the channels pointed at the exchange, the notices and the firm header.
#include "bidloader/datamodule/ConnectionSettings.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/mainwindow/ApplicationTerminate.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/GridColumn.h"
#include "bidloader/mainwindow/main_Form.h"
#include "bidloader/mainwindow/main_FormRules.h"
#include "components/login/ClientLogin.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/pathloader/zkrPathLoader.h"
#include "components/update/Novex.h"
#include "platform/Error.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapError.h"

#include <QAction>
#include <QCoreApplication>
#include <QTabWidget>

using namespace mainform;
using pathloader::TPathLoader;

namespace {

constexpr int kBrokerFirmType = 2;
const QString kLoaderServicePath = QStringLiteral("/soap/Idorv_Loader");

// The sign-in roles that keep every view kind in the address-deal stage.
bool isFullRole(int role)
{
    return role == 1 || role == 3 || role == 4 || role == 10;
}

soap::TProxySettings proxyOf(const TPathLoader& loader)
{
    return { loader.Proxy(), loader.ProxyUserName(), loader.ProxyPassword() };
}

// A reply that names fewer than the four service addresses cannot be used.
void requireFourPaths(const TPathLoader& loader)
{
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
    throw CommandAborted();
}

} // namespace

void Tmain_Form::ReadConnectionSettings()
{
    const ConnectionSettings settings = readConnectionSettings(m_programIniFile,
        [this] { return m_data.UpdateComp1->GetIniPath(QCoreApplication::applicationFilePath()); });
    TPathLoader& loader = *m_data.PathLoader1;
    loader.setMenuID(settings.MenuID);
    loader.setPathLoaderURLType(settings.PathLoaderURLType);
    if (settings.PathLoaderURL)
        loader.setPathLoaderURL(*settings.PathLoaderURL);
    loader.setAllowSetProxy(settings.AllowSetProxy);
    loader.setProxy(settings.proxy.proxy);
    loader.setProxyUserName(settings.proxy.userName);
    loader.setProxyPassword(settings.proxy.password);
}

void Tmain_Form::LocateServices()
{
    TPathLoader& loader = *m_data.PathLoader1;
    bool located = false;
    const auto advise = [this](int status, const QString& text) {
        platform::MessageBox::show(this, locateErrorMessage(status, text), {}, platform::MsgIcon::Information,
            platform::MsgButtons::Ok);
        throw CommandAborted();
    };
    try {
        ReadConnectionSettings();
        located = loader.Execute();
        if (located)
            requireFourPaths(loader);
    } catch (const soap::SoapError& error) {
        advise(error.httpStatus(), error.message());
    } catch (const std::exception& error) {
        advise(0, platform::messageOf(error));
    }
    if (!located)
        terminateProgram();
    const soap::TProxySettings proxy = proxyOf(loader);
    m_session.sProxy = proxy.proxy;
    m_session.sUserProxy = proxy.userName;
    m_session.sPasswordProxy = proxy.password;
}

bool Tmain_Form::CheckVersionAndLogin()
{
    LocateServices();
    Tdata_Mod& dataMod = m_data;
    const soap::TProxySettings proxy { m_session.sProxy, m_session.sUserProxy, m_session.sPasswordProxy };
    dataMod.HTTPRIO1.setProxy(proxy);
    dataMod.SoapConnection1.channel().setProxy(proxy);
    update::TUpdateComp& check = *dataMod.UpdateComp1;
    check.setProxyServer(proxy.proxy);
    check.setProxyUser(proxy.userName);
    check.setProxyPass(proxy.password);

    const TPathLoader& loader = *dataMod.PathLoader1;
    const QStringList paths = loader.Paths();
    check.setServerPath(paths.at(pathloader::piUpdate));
    if (loader.BasePath().isEmpty())
        terminateProgram();

    const QString programFile = QCoreApplication::applicationFilePath();
    check.PrepareFiles(programFile);
    if (check.Execute() != update::ucCurrent)
        terminateProgram();

    login::TClientLogin& signIn = *dataMod.ClientLogin1;
    signIn.setProxy(proxy.proxy);
    signIn.setProxyUserName(proxy.userName);
    signIn.setProxyPassword(proxy.password);
    signIn.setLoginURL(paths.at(pathloader::piLogin));
    if (!signIn.Execute())
        terminateProgram();
    m_session.SessionKey = signIn.SessionKey();
    m_session.id_trader = signIn.TraderID();
    m_session.id_firm = signIn.FirmID();
    m_session.iRole = isFullRole(signIn.Role()) ? 1 : 0;

    noticeboard::TMessageBoard& board = *dataMod.MessageBoard1;
    const soap::TProxySettings located = proxyOf(loader);
    board.setProxy(located.proxy);
    board.setProxyUserName(located.userName);
    board.setProxyPassword(located.password);
    board.setURL(paths.at(pathloader::piMessageBoard));
    return true;
}

bool Tmain_Form::ConnectToExchange()
{
    if (!CheckVersionAndLogin())
        return false;
    Tdata_Mod& dataMod = m_data;
    dataMod.setLoaderAddress(QUrl(dataMod.PathLoader1->BasePath() + kLoaderServicePath));
    dataMod.MessageBoard1->Execute();
    name_session_LookCombo->setEnabled(true);

    dataset::ClientDataSet& firm = *dataMod.firm_name_CDS;
    firm.close();
    firm.params().setValue(0, m_session.id_firm);
    firm.params().setValue(1, m_session.id_trader);
    firm.open();
    FillFirmHeader();
    m_session.firm_is_broker = firm.value(u"id_firm_type").toInt() == kBrokerFirmType;
    m_session.reg_number_broker = asText(firm.value(u"reg_number"));

    enableCommand({ tbNotice, seek_in_session_TB }, true);
    return true;
}

void Tmain_Form::FillFirmHeader()
{
    const dataset::ClientDataSet& firm = *m_data.firm_name_CDS;
    try {
        setHeaderCell(FIOColumn, asText(firm.value(u"fio")));
        setHeaderCell(TrRegNumColumn, asText(firm.value(u"trader_reg_num")));
        setHeaderCell(FirmColumn, asText(firm.value(u"name_sh")));
        setHeaderCell(FirmRegNumColumn, asText(firm.value(u"reg_number")));
    } catch (...) {
        GetFirmBranchData();
        throw;
    }
    GetFirmBranchData();
}

bool Tmain_Form::connectAndShowPages()
{
    if (!ConnectToExchange())
        return false;
    cxPageControl1->setCurrentIndex(PageCurrentBids);
    cxPageControl1->show();
    enableCommand({ tool_connect_TB, Connect_DB }, false);
    return true;
}

void Tmain_Form::Connect_DBClick()
{
    connectAndShowPages();
}

void Tmain_Form::tbNoticeClick()
{
    m_data.MessageBoard1->Execute();
}
