#pragma once

#include "soap/ProxySettings.h"

#include <QObject>
#include <QString>

namespace noticeboard {

// Fetches the exchange's current notices for this application and shows them in the notice window.
// The fetch runs in a worker under a small wait window; a failed fetch is shown in a box.
class TMessageBoard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE setAbout STORED false)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString SoftwareID READ SoftwareID WRITE setSoftwareID)
    Q_PROPERTY(QString URL READ URL WRITE setURL)
    Q_PROPERTY(QString Proxy READ Proxy WRITE setProxy)
    Q_PROPERTY(QString ProxyUserName READ ProxyUserName WRITE setProxyUserName)
    Q_PROPERTY(QString ProxyPassword READ ProxyPassword WRITE setProxyPassword)

public:
    explicit TMessageBoard(QObject* owner = nullptr);

    // Fetches and shows the notices; False in every case, the callers use only its effect. Without
    // a URL or a SoftwareID it does nothing but set ErrorMessage.
    bool Execute();

    // Runs the wait window and then, when notices came, the notice window.
    static void GetAndShowNotices(const QString& caption, const QString& softwareId, const QString& url,
        const QString& proxy, const QString& proxyUserName, const QString& proxyPassword);

    QString About() const;
    void setAbout(const QString&) { } // the text is fixed
    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString SoftwareID() const { return m_softwareId; }
    void setSoftwareID(const QString& id) { m_softwareId = id; }
    QString URL() const { return m_url; }
    void setURL(const QString& url) { m_url = url; }
    QString Proxy() const { return m_proxy.proxy; }
    void setProxy(const QString& proxy) { m_proxy.proxy = proxy; }
    QString ProxyUserName() const { return m_proxy.userName; }
    void setProxyUserName(const QString& user) { m_proxy.userName = user; }
    QString ProxyPassword() const { return m_proxy.password; }
    void setProxyPassword(const QString& password) { m_proxy.password = password; }

    QString ErrorMessage() const { return m_errorMessage; }

    // The notice text as the window shows it: every line feed becomes two line breaks, so an empty
    // line follows each notice.
    static QString noticeWindowText(const QString& response);

private:
    QString m_caption;
    QString m_softwareId;
    QString m_url;
    soap::TProxySettings m_proxy;
    QString m_errorMessage;
};

} // namespace noticeboard
