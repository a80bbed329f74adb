#pragma once

#include "components/common/WorkerFailure.h"
#include "components/pathloader/zkrPathLoaderThread.h"
#include "soap/ProxySettings.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

namespace components {
class WorkerLink;
}

namespace pathloader {

// The connection dialog: it runs the locator attempts, one worker per attempt, shows their
// progress, and lets the user abort and try again. This is its core: the attempts, the worker
// callbacks and the three modes; the advice, proxy editing and browser import are added on top.
class TfmPathLoaderConnection : public QDialog {
    Q_OBJECT
public:
    enum TShowMode : quint8 { smConnecting = 0, smAborted = 1, smError = 2 };

    TfmPathLoaderConnection(QWidget* parent = nullptr);
    ~TfmPathLoaderConnection() override;

    // Worker callbacks: get-data gives the inputs of a new attempt, send-data and send-error take
    // its outcome.
    PathLoaderInputs GetData() const;
    void SendData(const PathLoaderReplyTexts& reply);
    void SendError(const components::WorkerFailure& failure);

    void SetShowMode(TShowMode mode);
    TShowMode showMode() const { return FShowMode; }
    bool InProcess() const;

    soap::TProxySettings FProxy;
    bool FAllowSetProxy = true;
    QString FPathLoaderURL; // the locator URLs, one a line
    QString FSoftwareID;
    QString FMenuID;
    QString FMenuList;
    QString FPathList;
    QString FErrorMessage;
    int FErrorCode = 0;

    QLabel* lblStatus;
    QPushButton* btnAbort;
    QPushButton* btnTryAgain;
    QTimer* tmrDelay;

private:
    void StartConnection();
    void StopConnection();
    void ClearResults();
    void tmrDelayTimer();
    void btnAbortClick();
    void btnTryAgainClick();
    void done(int result) override;

    components::WorkerLink* m_workers;
    TShowMode FShowMode = smConnecting;
};

// Runs the connection dialog until a locator answered (true: Menu and Paths, and the proxy triple as
// the dialog left it) or the user closed it (false; ErrorMessage is the failure shown when it was
// closed in its error mode). The first attempt starts after `delaySeconds` when the proxy may be
// set and the delay is positive, else after 100 ms.
bool ShowConnectionDialog(const QString& caption, const QString& urlText, int delaySeconds,
    bool allowSetProxy, const QString& softwareId, const QString& menuId, soap::TProxySettings& proxy,
    QString& menu, QString& paths, QString& errorMessage);

} // namespace pathloader
