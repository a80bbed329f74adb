#pragma once

#include "soap/ProxySettings.h"

#include <QObject>
#include <QString>

namespace login {

// Signs the user in to the exchange's trading system. The connect sequence sets LoginURL and the
// proxy triple, runs Execute and, on success, keeps SessionKey for every later call and reads
// TraderID, FirmID and Role.
class TClientLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString SoftwareID READ SoftwareID WRITE setSoftwareID)
    Q_PROPERTY(QString LoginURL READ LoginURL WRITE setLoginURL)
    Q_PROPERTY(QString Proxy READ Proxy WRITE setProxy)
    Q_PROPERTY(QString ProxyUserName READ ProxyUserName WRITE setProxyUserName)
    Q_PROPERTY(QString ProxyPassword READ ProxyPassword WRITE setProxyPassword)
public:
    explicit TClientLogin(QObject* owner = nullptr);

    // Shows the sign-in dialog; true when the user signed in. SessionKey is empty until then.
    bool Execute();

    QString Caption() const { return FCaption; }
    void setCaption(const QString& value) { FCaption = value; }
    QString SoftwareID() const { return FSoftwareID; }
    void setSoftwareID(const QString& value) { FSoftwareID = value; }
    QString LoginURL() const { return FLoginURL; }
    void setLoginURL(const QString& value) { FLoginURL = value; }
    QString Proxy() const { return FProxy.proxy; }
    void setProxy(const QString& value) { FProxy.proxy = value; }
    QString ProxyUserName() const { return FProxy.userName; }
    void setProxyUserName(const QString& value) { FProxy.userName = value; }
    QString ProxyPassword() const { return FProxy.password; }
    void setProxyPassword(const QString& value) { FProxy.password = value; }

    QString SessionKey() const { return FSessionKey; }
    int TraderID() const { return FTraderID; }
    int FirmID() const { return FFirmID; }
    int Role() const { return FRole; }

private:
    QString FCaption;
    QString FSoftwareID;
    QString FLoginURL;
    soap::TProxySettings FProxy;
    QString FSessionKey;
    int FTraderID = 0;
    int FFirmID = 0;
    int FRole = 0;
};

// Checks the sign-in address and the application identifier (a box titled Caption when one is
// missing), then shows the sign-in dialog. True with the granted results when the user signed in.
bool ShowClientLoginDialog(const QString& Caption, const QString& SoftwareID, const QString& LoginURL,
    const QString& Proxy, const QString& ProxyUserName, const QString& ProxyPassword, QString& SessionKey,
    int& TraderID, int& FirmID, int& Role);

} // namespace login
