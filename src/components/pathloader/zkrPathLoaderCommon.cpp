/*
 * Works out the proxy addresses to offer from the system and from the default browser's own files.
 * The browser's kind is judged from the program its desktop entry starts; Firefox and Opera have
 * their settings files read, and the other kinds use the system proxy for the locator address.
 * Nothing is cached, so each call reads the files again. readProxyImportSources runs both lookups
 * and returns their results together with the kind.
 */
#include "components/pathloader/zkrPathLoaderCommon.h"

#include "components/pathloader/DefaultBrowser.h"
#include "components/pathloader/SettingsFileReader.h"
#include "platform/IniFile.h"
#include "soap/SystemProxy.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace pathloader {
namespace {

// Firefox turns the manual proxy on with exactly this line; the letter case does not matter.
constexpr QStringView kFirefoxManualProxyLine = u"user_pref(\"network.proxy.type\", 1);";
// The closing quote and the comma belong to the search text: without them the host search could
// stop at the "http_port" preference.
constexpr QStringView kFirefoxHttpHost = u"user_pref(\"network.proxy.http\",";
constexpr QStringView kFirefoxHttpPort = u"user_pref(\"network.proxy.http_port\",";

// The value of a preference in the text of prefs.js: what follows its opening text up to the next
// ");", without double quotes, trimmed. Nothing when the preference is missing or its value is empty.
std::optional<QString> firefoxPreference(const QString& prefs, QStringView opening)
{
    const qsizetype start = prefs.indexOf(opening);
    if (start < 0)
        return std::nullopt;
    const qsizetype valueStart = start + opening.size();
    const qsizetype end = prefs.indexOf(QLatin1String(");"), valueStart);
    if (end < 0)
        return std::nullopt;
    // For a line ending in "http", "proxy.local"); the cut-out part is a space and the quoted
    // host, which becomes plain proxy.local.
    QString value = prefs.mid(valueStart, end - valueStart);
    value.remove(u'"');
    value = value.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

bool hasFirefoxManualProxyLine(const QString& prefs)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = prefs.split(lineBreak);
    // Whole lines are compared, so one with leading spaces or with more text after the semicolon
    // does not count.
    return std::any_of(lines.cbegin(), lines.cend(),
        [](const QString& line) { return line.compare(kFirefoxManualProxyLine, Qt::CaseInsensitive) == 0; });
}

// The profile folder of the first profile listed in profiles.ini; empty when it is not given.
QString firefoxProfileFolder(const QString& firefoxFolder, const QByteArray& profilesIni)
{
    const platform::IniFile ini = platform::IniFile::fromContent(profilesIni);
    const QString section = QStringLiteral("Profile0");
    const QString path = ini.readString(section, QStringLiteral("Path"));
    if (path.isEmpty())
        return {};
    // With IsRelative=1, a Path of "Profiles/abc" is taken below the Firefox folder; with 0 or no
    // such key the path is used as it stands.
    if (ini.readInteger(section, QStringLiteral("IsRelative"), 0) > 0)
        return firefoxFolder + u'/' + path;
    return path;
}

// Opera's preferences file: the user's own first, then one beside the browser's program file, then
// one in its "Profile" folder.
QString operaPreferencesFile(const BrowserFolders& folders)
{
    QStringList candidates { folders.home + QLatin1String("/.opera/operaprefs.ini") };
    const QString program = GetDefaultBrowserPath(folders);
    // The program may be a bare name when it was not found in the search path. Its folder would
    // then resolve to the current directory, so only an absolute path adds candidates.
    if (QDir::isAbsolutePath(program)) {
        const QString programFolder = QFileInfo(program).absolutePath();
        candidates.append(programFolder + QLatin1String("/operaprefs.ini"));
        candidates.append(programFolder + QLatin1String("/Profile/operaprefs.ini"));
    }
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString proxyAddress(const soap::NetworkProxy& proxy)
{
    if (proxy.type == soap::NetworkProxy::Type::None || proxy.host.isEmpty())
        return {};
    // An IPv6 address (the only host with a colon) is bracketed so that the port after it stays readable.
    QString host = proxy.host;
    if (host.contains(u':'))
        host = u'[' + host + u']';
    // Host "::1" with port 3128 gives "[::1]:3128"; a port of zero or less leaves the host alone.
    return proxy.port > 0 ? host + u':' + QString::number(proxy.port) : host;
}

QString proxyOfKind(TBrowserKind kind, const BrowserFolders& folders, const QUrl& locatorUrl)
{
    switch (kind) {
    case bkFirefox: return GetFirefoxProxy(folders);
    case bkOpera: return GetOperaProxy(folders);
    default: return GetIEProxy(locatorUrl);
    }
}

} // namespace

QString GetDefaultBrowserPath(const BrowserFolders& folders)
{
    // With no default browser the empty id gives an empty entry path, which cannot be read, so the
    // result is empty too.
    return desktopEntryProgram(desktopEntryPath(folders, defaultBrowserDesktopId(folders)));
}

TBrowserKind browserKindOfProgram(const QString& programPath)
{
    static const struct {
        const char* nameContains;
        TBrowserKind kind;
    } kinds[] = {
        { "iexplore", bkIE },
        { "firefox", bkFirefox },
        { "opera", bkOpera },
        { "chrome", bkChrome },
        { "safari", bkSafari },
    };
    const QString name = QFileInfo(programPath).fileName().toLower();
    // The first match in table order wins, and only the file name counts:
    // "/usr/bin/google-chrome-stable" is bkChrome, while "/opt/firefox/run.sh" is bkOther. An
    // empty path has an empty name and also ends as bkOther.
    for (const auto& entry : kinds) {
        if (name.contains(QLatin1String(entry.nameContains)))
            return entry.kind;
    }
    return bkOther;
}

TBrowserKind GetDefaultBrowserKind(const BrowserFolders& folders)
{
    return browserKindOfProgram(GetDefaultBrowserPath(folders));
}

QString GetIEProxy(const QUrl& locatorUrl)
{
    if (!locatorUrl.isValid() || locatorUrl.host().isEmpty())
        return {};
    return proxyAddress(soap::systemProxyFor(locatorUrl));
}

QString GetOperaProxy(const BrowserFolders& folders)
{
    const std::optional<QByteArray> content = readSettingsFile(operaPreferencesFile(folders));
    if (!content)
        return {};
    const platform::IniFile ini = platform::IniFile::fromContent(*content);
    const QString section = QStringLiteral("Proxy");
    // A missing "Use HTTP" key reads as 0, so a server that is listed but not switched on is not
    // offered.
    if (ini.readInteger(section, QStringLiteral("Use HTTP"), 0) <= 0)
        return {};
    return ini.readString(section, QStringLiteral("HTTP server"));
}

QString GetFirefoxProxy(const BrowserFolders& folders)
{
    const QString firefoxFolder = folders.home + QLatin1String("/.mozilla/firefox");
    const std::optional<QByteArray> profilesIni
        = readSettingsFile(firefoxFolder + QLatin1String("/profiles.ini"));
    if (!profilesIni)
        return {};
    const QString profileFolder = firefoxProfileFolder(firefoxFolder, *profilesIni);
    if (profileFolder.isEmpty())
        return {};
    const std::optional<QByteArray> content = readSettingsFile(profileFolder + QLatin1String("/prefs.js"));
    if (!content)
        return {};
    const QString prefs = QString::fromUtf8(*content);
    // The host and port lines can be present while another proxy mode is chosen, so they are
    // looked at only once the manual mode is confirmed.
    if (!hasFirefoxManualProxyLine(prefs))
        return {};
    const std::optional<QString> host = firefoxPreference(prefs, kFirefoxHttpHost);
    if (!host)
        return {};
    const std::optional<QString> port = firefoxPreference(prefs, kFirefoxHttpPort);
    // Host proxy.local and port 3128 give "proxy.local:3128"; the port is optional, the host is
    // not.
    return port ? *host + u':' + *port : *host;
}

QString GetBrowserProxy(const BrowserFolders& folders, const QUrl& locatorUrl)
{
    return proxyOfKind(GetDefaultBrowserKind(folders), folders, locatorUrl);
}

ProxyImportSources readProxyImportSources(const QUrl& firstLocatorUrl, const BrowserFolders& folders)
{
    ProxyImportSources sources;
    sources.browserKind = GetDefaultBrowserKind(folders);
    sources.systemProxy = GetIEProxy(firstLocatorUrl);
    // For the other kinds the browser's proxy would be the same system lookup, so the result above
    // is reused instead of asking the system twice.
    sources.browserProxy = sources.browserKind == bkFirefox || sources.browserKind == bkOpera
        ? proxyOfKind(sources.browserKind, folders, firstLocatorUrl)
        : sources.systemProxy;
    return sources;
}

} // namespace pathloader
