/*
 * Runs one update check and, when needed, hands over to the updater. Execute fills the module
 * fields, stops if a required one is empty, sets up the channel, and lets a wait window ask the
 * service. An outdated answer and the user's consent lead to HandOver, which puts the download
 * link and the split proxy into fields before updaterCommandLine copies them, so these steps must
 * keep their order. A failed check ends in a message box and ucNotUpdated; a failed link request
 * leaves as an exception.
 */
#include "components/update/Novex.h"

#include "components/update/NovexSplashForm.h"
#include "components/update/UpdateSrvIntf.h"
#include "components/update/UserModuleFiles.h"
#include "components/updatercommandline/UpdaterCommandLine.h"
#include "platform/Cp1251.h"
#include "platform/Error.h"
#include "platform/ProgramVersion.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapChannel.h"

#include <QFileInfo>

namespace update {
namespace {

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;

// True when Novex, splitting the line, reads back exactly the values written: a version or an
// address with blanks or double quotes would shift or add parameters.
bool readsBackUnchanged(const UpdaterCommandLine& line)
{
    // parse gives nothing when the count is off: an ActVersion of "2.1 beta" splits in two and
    // makes eleven arguments, an empty one makes nine.
    const std::optional<UpdaterCommandLine> read = UpdaterCommandLine::parse(line.arguments());
    // ProxyPass is not compared: parse leaves it empty, so a set password would make every line
    // fail.
    return read && read->ModuleName == line.ModuleName && read->CurVersion == line.CurVersion
        && read->ActVersion == line.ActVersion && read->ProxyServer == line.ProxyServer
        && read->ProxyPort == line.ProxyPort && read->ProxyUser == line.ProxyUser
        && read->InitialDir == line.InitialDir && read->DownloadURL == line.DownloadURL
        && read->Language == line.Language;
}

} // namespace

TUpdateComp::TUpdateComp(QObject* owner)
    : QObject(owner)
    , DMUpdate(std::make_unique<soap::SoapChannel>())
{
}

// Defined here, where SoapChannel is a complete type: the header only declares it, and unique_ptr
// must be able to delete it.
TUpdateComp::~TUpdateComp() = default;

void TUpdateComp::ReadVersionInfo()
{
    FCurVersion = platform::ProgramVersion::fileVersion();
    FModuleName = platform::ProgramVersion::internalName();
}

void TUpdateComp::ReadModuleInfo()
{
    // Cleared first, so that an override of ReadVersionInfo that sets nothing leaves them empty
    // for CheckParameters to report.
    FModuleName.clear();
    FCurVersion.clear();
    ReadVersionInfo();
    FInitialDir = platform::SpecialFolders::programFolder() + u'/';
}

// Gives a message for the first empty parameter in table order, or an empty string when all are
// set.
QString TUpdateComp::CheckParameters() const
{
    const std::pair<const QString*, const char*> parameters[] = {
        { &FModuleName, "InternalName" },
        { &FCurVersion, "CurVersion" },
        { &FSoftwareID, "SoftwareID" },
        { &FInitialDir, "InitialDir" },
        { &FServerPath, "ServerPath" },
    };
    for (const auto& [value, name] : parameters) {
        if (value->isEmpty())
            return QStringLiteral("Не задан параметр \"%1\"").arg(QLatin1String(name));
    }
    return {};
}

QString TUpdateComp::GetLanguageCode() const
{
    return FLanguage == ru ? QStringLiteral("ru") : QStringLiteral("en");
}

void TUpdateComp::GetUpdateService()
{
    if (!DMUpdate)
        DMUpdate = std::make_unique<soap::SoapChannel>();
    DMUpdate->setProxy(FProxy);
    DMUpdate->setUrl(QUrl(FServerPath + QLatin1String(updateSrvServicePath)));
}

// Turns the window's three endings into one value: a reply keeps its code, a failure gets code 1
// so that Execute shows it like vcError, and a closed window gives nothing.
std::optional<TUpdateComp::CheckOutcome> TUpdateComp::RunVersionCheck() const
{
    TFormSplashNovex splash({ FSoftwareID, FCurVersion, FServerPath, FProxy });
    const auto check = splash.ShowWaiting();
    if (check.result)
        return CheckOutcome { check.result->iErrCode, check.result->strErrMsg };
    if (check.failure) // shown without its status code
        return CheckOutcome { 1, platform::keptByCp1251(check.failure->message) };
    return std::nullopt;
}

int TUpdateComp::Execute()
{
    ReadModuleInfo();
    if (const QString missing = CheckParameters(); !missing.isEmpty()) {
        MessageBox::showSystemModal(missing, FModuleName, MsgIcon::None);
        return ucNotUpdated;
    }

    std::optional<CheckOutcome> check;
    try {
        GetUpdateService();
        check = RunVersionCheck();
    } catch (const std::exception& e) {
        MessageBox::showSystemModal(
            QStringLiteral("В процессе проверки версии произошла ошибка: ") + platform::messageOf(e),
            FModuleName, MsgIcon::None);
        DMUpdate.reset();
        return ucNotUpdated;
    }
    // A check the user broke off by closing its window tells nothing about the version.
    if (!check)
        return ucNotUpdated;
    // Holds a version only when the code is vcOutdated, the one case in which HandOver reads it.
    FActVersion = check->text;

    // Codes other than 1 and 2 count as current, so an unknown one lets the program go on.
    switch (check->code) {
    case vcError: MessageBox::showSystemModal(check->text, FModuleName, MsgIcon::Error); return ucNotUpdated;
    case vcOutdated:
        if (MessageBox::showSystemModal(QStringLiteral("Версия программы устарела. Обновить программу?"),
                FModuleName, MsgIcon::Question, MsgButtons::YesNo)
            != platform::MsgResult::Yes)
            return ucNotUpdated;
        return HandOver(*check);
    default: return ucCurrent;
    }
}

// Sends the check's text and code back to the service, for example "2.1" and 2, over the channel
// that GetUpdateService set up. The link is kept only when the returned iErrCode is 0.
void TUpdateComp::CallGetDownloadLink(const CheckOutcome& check)
{
    // Outside the guarded check: its failures leave Execute for the caller.
    const DownloadLinkReply reply = GetDownloadLinkNew(*DMUpdate, FSoftwareID, { check.text, check.code });
    if (reply.parts.iErrCode != 0)
        throw EUpdateError(reply.parts.strErrMsg);
    FDownloadURL = reply.link;
}

// Copies the fields unchecked, so FActVersion, FDownloadURL and FProxyPort must already be set for
// this run.
UpdaterCommandLine TUpdateComp::updaterCommandLine() const
{
    UpdaterCommandLine line;
    line.ModuleName = FModuleName;
    line.CurVersion = FCurVersion;
    line.ActVersion = FActVersion;
    line.ProxyServer = FProxy.proxy;
    line.ProxyPort = FProxyPort;
    line.ProxyUser = FProxy.userName;
    line.ProxyPass = FProxy.password;
    line.InitialDir = FInitialDir;
    line.DownloadURL = FDownloadURL;
    line.Language = GetLanguageCode();
    return line;
}

// Built from InternalName, while PrepareFiles names the folder after the program file, so the copy
// is found only where both names agree.
QString TUpdateComp::updaterPath() const
{
    return userModuleDir(FModuleName) + u'/' + QLatin1String(updaterName);
}

int TUpdateComp::HandOver(const CheckOutcome& check)
{
    CallGetDownloadLink(check);

    // Novex takes host and port as separate parameters: "proxy:3128" becomes "proxy" and 3128.
    const UpdaterCommandLine::ProxyAddress proxy = UpdaterCommandLine::splitProxy(FProxy.proxy);
    FProxy.proxy = proxy.host;
    FProxyPort = proxy.port;

    const UpdaterCommandLine line = updaterCommandLine();
    if (!readsBackUnchanged(line))
        throw EUpdateError(QStringLiteral("Невозможно запустить обновление: сервис обновлений сообщил "
                                          "версию \"%1\" и адрес загрузки \"%2\"")
                               .arg(line.ActVersion, line.DownloadURL));

    const QString updater = updaterPath();
    if (!QFileInfo::exists(updater)) {
        MessageBox::showSystemModal(
            QStringLiteral("Невозможно найти файл: ") + updater, FModuleName, MsgIcon::Error);
        return ucNotUpdated;
    }
    // The proxy password goes in the updater's environment, never on its command line.
    platform::Desktop::startProgram(
        updater, line.arguments(), QString(), line.environment(QProcessEnvironment::systemEnvironment()));
    return ucUpdaterStarted;
}

int TUpdateComp::PrepareFiles(const QString& strAppPath)
{
    prepareUpdaterCopy(strAppPath);
    return 0;
}

QString TUpdateComp::GetIniPath(const QString& strAppPath) const
{
    return userIniPath(strAppPath);
}

bool TUpdateComp::IsZOKRTrader(const QString& strAppPath) const
{
    return isLocalMode(strAppPath);
}

QString TUpdateComp::GetUserAppDir()
{
    return platform::SpecialFolders::applicationData();
}

QString TUpdateComp::GetUserDocDir()
{
    return platform::SpecialFolders::documents();
}

} // namespace update
