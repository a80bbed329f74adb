/*
 * Runs the search for the service addresses. Execute builds the locator list from the URL type,
 * hands it to the connection dialog with the proxy, and reads the menu and paths texts that come
 * back, asking for a choice when there are several captions. The results stay in the members until
 * the next run clears them.
 */
#include "components/pathloader/zkrPathLoader.h"

#include "components/pathloader/PathLoaderReply.h"
#include "components/pathloader/zkrPathLoaderConnectionFm.h"
#include "components/pathloader/zkrPathLoaderMenuFm.h"
#include "platform/Settings.h"

namespace pathloader {
namespace {

QString locatorUrl(platform::Setting host)
{
    return QStringLiteral("http://") + platform::Settings::string(host)
        + QStringLiteral("/scripts/PathLoaderSrv.dll");
}

} // namespace

TPathLoader::TPathLoader(QObject* owner)
    : QObject(owner)
    , m_pathLoaderUrl(defaultLocatorUrls())
{
}

QString TPathLoader::About() const
{
    return QStringLiteral("TPathLoader 1.0");
}

QStringList TPathLoader::defaultLocatorUrls()
{
    return { locatorUrl(platform::Setting::LocatorHost), locatorUrl(platform::Setting::LocatorAddress) };
}

QString TPathLoader::localLocatorUrl()
{
    return locatorUrl(platform::Setting::LocalLocatorHost);
}

QString TPathLoader::urlText() const
{
    switch (m_urlType) {
    case plLocal: return localLocatorUrl();
    case plCustom:
        if (!m_pathLoaderUrl.isEmpty())
            return m_pathLoaderUrl.join(u'\n');
        break;
    case plDefault: break;
    }
    return defaultLocatorUrls().join(u'\n');
}

soap::TProxySettings TPathLoader::proxySettings() const
{
    return m_proxy;
}

void TPathLoader::setProxySettings(const soap::TProxySettings& proxy)
{
    m_proxy = proxy;
}

bool TPathLoader::Execute()
{
    m_paths.clear();
    m_menuCaption.clear();
    m_basePath.clear();
    m_errorMessage.clear();

    // The dialog works on a copy, so the stored proxy stays unchanged when the dialog fails.
    soap::TProxySettings proxy = proxySettings();
    QString menu;
    QString paths;
    if (!ShowConnectionDialog(m_caption, urlText(), m_connectionDelay, m_allowSetProxy, m_softwareId,
            m_menuId, proxy, menu, paths, m_errorMessage))
        return false;
    setProxySettings(proxy);

    const QStringList captions = menuCaptions(menu);
    // A single caption is taken without a menu. With none, index 0 fails the range check below, as
    // does a negative menu result.
    const int index = captions.size() >= 2 ? ShowConnectionMenu(m_caption, captions) : 0;
    if (index < 0 || index >= captions.size())
        return false;

    const QString caption = captions.at(index);
    // This call can throw, so it comes before the caption and base path are set, which then stay
    // empty together with the paths.
    m_paths = connectionPaths(paths, index, caption);
    m_menuCaption = caption;
    m_basePath = m_paths.at(piBase);
    return true;
}

} // namespace pathloader
