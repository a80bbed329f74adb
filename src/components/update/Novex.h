#pragma once

#include "platform/Error.h"
#include "soap/ProxySettings.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace soap {
class SoapChannel;
}

struct UpdaterCommandLine;

namespace update {

struct VersionReplyParts;

// What the version check tells the connect sequence; it goes on only with ucCurrent.
enum TUpdateCheckResult : int {
    ucCurrent = 0,
    ucUpdaterStarted = 1, // the updater was asked to start; the program ends
    ucNotUpdated = 2, // a parameter missing, the check failed, an error reported, update declined…
};

// The iErrCode of the version service.
enum TVersionCheckCode : int {
    vcCurrent = 0,
    vcError = 1, // strErrMsg is a message for the user
    vcOutdated = 2, // strErrMsg is the available version
};

// A failure of the hand-over to the updater that leaves Execute for the caller to show: the
// download-link service reported an error, or its answer cannot start the updater.
class EUpdateError : public platform::UserError {
public:
    using UserError::UserError;
};

// Keeps the installed program current: asks the version service whether this version is still
// accepted and, when it is outdated and the user agrees, fetches the download link and starts the
// updater Novex from the per-user folder. Also prepares that folder and tells where the per-user
// settings file lives.
class TUpdateComp : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SoftwareID READ SoftwareID WRITE setSoftwareID)
    Q_PROPERTY(QString ProxyServer READ ProxyServer WRITE setProxyServer)
    Q_PROPERTY(QString ProxyUser READ ProxyUser WRITE setProxyUser)
    Q_PROPERTY(QString ProxyPass READ ProxyPass WRITE setProxyPass)
    Q_PROPERTY(QString ServerPath READ ServerPath WRITE setServerPath)
    Q_PROPERTY(TLanguage Language READ Language WRITE setLanguage)

public:
    enum TLanguage { en, ru };
    Q_ENUM(TLanguage)

    explicit TUpdateComp(QObject* owner = nullptr);
    ~TUpdateComp() override;

    // Runs the version check and, after the user agreed, the hand-over (a TUpdateCheckResult). A
    // failure of the download-link request (soap::SoapError or EUpdateError) leaves as an exception.
    int Execute();

    // Copies the updater shipped beside the program (the file at strAppPath) into the per-user
    // folder, replacing an older copy; nothing in local mode. Failures are ignored; always 0.
    int PrepareFiles(const QString& strAppPath);
    // The per-user settings file of the program at strAppPath.
    QString GetIniPath(const QString& strAppPath) const;
    // True in local mode: a marker file named like the program with the extension ".loc" lies beside it.
    bool IsZOKRTrader(const QString& strAppPath) const;
    static QString GetUserAppDir();
    static QString GetUserDocDir();

    QString SoftwareID() const { return FSoftwareID; }
    void setSoftwareID(const QString& id) { FSoftwareID = id; }
    QString ProxyServer() const { return FProxy.proxy; }
    void setProxyServer(const QString& proxy) { FProxy.proxy = proxy; }
    QString ProxyUser() const { return FProxy.userName; }
    void setProxyUser(const QString& user) { FProxy.userName = user; }
    QString ProxyPass() const { return FProxy.password; }
    void setProxyPass(const QString& password) { FProxy.password = password; }
    QString ServerPath() const { return FServerPath; }
    void setServerPath(const QString& path) { FServerPath = path; }
    TLanguage Language() const { return FLanguage; }
    void setLanguage(TLanguage language) { FLanguage = language; }

protected:
    // Reads InternalName and FileVersion of the running program's version block.
    virtual void ReadVersionInfo();

    QString FModuleName;
    QString FCurVersion;

private:
    // What the wait window's check returned; nothing when the window was closed before it ended.
    struct CheckOutcome {
        int code = 0;
        QString text;
    };

    void ReadModuleInfo();
    QString CheckParameters() const;
    QString GetLanguageCode() const;
    void GetUpdateService();
    std::optional<CheckOutcome> RunVersionCheck() const;
    int HandOver(const CheckOutcome& check);
    void CallGetDownloadLink(const CheckOutcome& check);
    UpdaterCommandLine updaterCommandLine() const;
    QString updaterPath() const;

    QString FSoftwareID;
    soap::TProxySettings FProxy;
    QString FServerPath;
    TLanguage FLanguage = ru;

    QString FActVersion;
    int FProxyPort = 0;
    QString FInitialDir;
    QString FDownloadURL;

    // The client of the download-link request, on the user-interface thread; made again after a
    // failed check.
    std::unique_ptr<soap::SoapChannel> DMUpdate;
};

} // namespace update
