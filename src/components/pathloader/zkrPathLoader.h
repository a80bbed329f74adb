#pragma once

#include "soap/ProxySettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace pathloader {

// Indexes of the service paths found by TPathLoader.
enum ServicePathIndex : int {
    piBase = 0, // bid-loading and dataset services, also BasePath
    piUpdate = 1, // version service
    piLogin = 2, // sign-in service
    piMessageBoard = 3, // notice service
};

// Finds out where the exchange's services live: asks the service locator, in the connection dialog,
// which connections are offered to this application, lets the user choose one when there are
// several, and keeps that connection's four service base URLs. The proxy triple goes into the
// dialog and comes back as the user left it after a successful run.
class TPathLoader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int ConnectionDelay READ ConnectionDelay WRITE setConnectionDelay)
    Q_PROPERTY(bool AllowSetProxy READ AllowSetProxy WRITE setAllowSetProxy)
    Q_PROPERTY(QString SoftwareID READ SoftwareID WRITE setSoftwareID)
    Q_PROPERTY(QString MenuID READ MenuID WRITE setMenuID)
    Q_PROPERTY(TPathLoaderURLType PathLoaderURLType READ PathLoaderURLType WRITE setPathLoaderURLType)
    Q_PROPERTY(QStringList PathLoaderURL READ PathLoaderURL WRITE setPathLoaderURL)
    Q_PROPERTY(QString Proxy READ Proxy WRITE setProxy)
    Q_PROPERTY(QString ProxyUserName READ ProxyUserName WRITE setProxyUserName)
    Q_PROPERTY(QString ProxyPassword READ ProxyPassword WRITE setProxyPassword)
    Q_PROPERTY(TPathLoaderLanguage Language READ Language WRITE setLanguage)

public:
    enum TPathLoaderURLType {
        plDefault = 0, // the two default locator URLs
        plLocal = 1, // the locator in the local network
        plCustom = 2, // the lines of PathLoaderURL, or the defaults when it is empty
    };
    Q_ENUM(TPathLoaderURLType)

    // Kept for configuration files; nothing depends on it.
    enum TPathLoaderLanguage { plRussian, plEnglish };
    Q_ENUM(TPathLoaderLanguage)

    explicit TPathLoader(QObject* owner = nullptr);

    // Asks the locator and takes the chosen connection. True: Paths, BasePath and MenuCaption are
    // set. False: the user gave up, the locator offered nothing or the menu was closed; ErrorMessage
    // holds the text the dialog showed last when it was left in its error mode. A reply that does
    // not give the chosen connection's four addresses raises PathLoaderReplyError.
    bool Execute();

    QString About() const;
    void setAbout(const QString&) { } // the text is fixed
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    int ConnectionDelay() const { return m_connectionDelay; }
    void setConnectionDelay(int seconds) { m_connectionDelay = seconds; }
    bool AllowSetProxy() const { return m_allowSetProxy; }
    void setAllowSetProxy(bool allow) { m_allowSetProxy = allow; }
    QString SoftwareID() const { return m_softwareId; }
    void setSoftwareID(const QString& id) { m_softwareId = id; }
    QString MenuID() const { return m_menuId; }
    void setMenuID(const QString& id) { m_menuId = id; }
    TPathLoaderURLType PathLoaderURLType() const { return m_urlType; }
    void setPathLoaderURLType(TPathLoaderURLType type) { m_urlType = type; }
    QStringList PathLoaderURL() const { return m_pathLoaderUrl; }
    void setPathLoaderURL(const QStringList& urls) { m_pathLoaderUrl = urls; }
    QString Proxy() const { return m_proxy.proxy; }
    void setProxy(const QString& proxy) { m_proxy.proxy = proxy; }
    QString ProxyUserName() const { return m_proxy.userName; }
    void setProxyUserName(const QString& user) { m_proxy.userName = user; }
    QString ProxyPassword() const { return m_proxy.password; }
    void setProxyPassword(const QString& password) { m_proxy.password = password; }
    TPathLoaderLanguage Language() const { return m_language; }
    void setLanguage(TPathLoaderLanguage language) { m_language = language; }

    // Results of the last Execute.
    QString MenuCaption() const { return m_menuCaption; }
    QString BasePath() const { return m_basePath; }
    QStringList Paths() const { return m_paths; }
    QString ErrorMessage() const { return m_errorMessage; }

    // The locator URLs tried for the current URL type, one a line.
    QString urlText() const;

    // The two default locator URLs (host name first, then IP address) and the local one, built from
    // the hosts in the settings.
    static QStringList defaultLocatorUrls();
    static QString localLocatorUrl();

private:
    soap::TProxySettings proxySettings() const;
    void setProxySettings(const soap::TProxySettings& proxy);

    QString m_caption;
    int m_connectionDelay = 3;
    bool m_allowSetProxy = true;
    QString m_softwareId;
    QString m_menuId;
    TPathLoaderURLType m_urlType = plDefault;
    QStringList m_pathLoaderUrl;
    soap::TProxySettings m_proxy;
    TPathLoaderLanguage m_language = plRussian;

    QString m_menuCaption;
    QString m_basePath;
    QStringList m_paths;
    QString m_errorMessage;
};

} // namespace pathloader
