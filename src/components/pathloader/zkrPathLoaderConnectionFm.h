#pragma once

#include "components/common/WorkerFailure.h"
#include "components/pathloader/zkrPathLoaderCommon.h"
#include "components/pathloader/zkrPathLoaderThread.h"
#include "soap/ProxySettings.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace components {
class WorkerLink;
}

namespace pathloader {

class BusyIndicator;
class TRichEditURL;

// What the connection dialog is run with.
struct ConnectionDialogArgs {
    QString caption;
    QString urlText; // the locator base URLs, one a line
    int delaySeconds = 3;
    bool allowSetProxy = true;
    QString softwareId;
    QString menuId;
    soap::TProxySettings proxy;
};

// The connection dialog: it runs the locator attempts, one worker per attempt, shows their progress,
// lets the user abort and try again, shows a failure with advice and a support mail link, and lets
// the user correct the proxy, also by importing it from the default browser. The proxy edits live
// for this run only; the caller takes them back after a success.
class TfmPathLoaderConnection : public QDialog {
    Q_OBJECT
public:
    enum TShowMode : quint8 { smConnecting = 0, smAborted = 1, smError = 2 };

    // Builds the dialog in its connecting mode with the delay timer set (not yet running).
    explicit TfmPathLoaderConnection(const ConnectionDialogArgs& args, QWidget* parent = nullptr);
    ~TfmPathLoaderConnection() override;

    // Worker callbacks: get-data gives the inputs of a new attempt, send-data and send-error take
    // its outcome.
    PathLoaderInputs GetData() const;
    void SendData(const PathLoaderReplyTexts& reply);
    void SendError(const components::WorkerFailure& failure);

    void SetShowMode(TShowMode mode);
    TShowMode showMode() const { return FShowMode; }
    bool InProcess() const;
    void setStatusMessage(const QString& text);

    // The proxy triple as the edits hold it; an address equal to the system proxy is empty, which
    // means the system's own proxy configuration.
    soap::TProxySettings editedProxy() const;

    // Where the group box's hint shows: over the word "прокси" of its caption.
    QRect gbProxyHintArea() const;

    // Starts the delay before the first attempt.
    void startDelay();

    // The outcome of the last attempt: the locator's menu and path lists after a success, the
    // failure text and code after a failure.
    QString menuList() const { return FMenuList; }
    QString pathList() const { return FPathList; }
    QString errorMessage() const { return FErrorMessage; }
    int errorCode() const { return FErrorCode; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildStatusPanel(QWidget* pnlInfo);
    void buildTipsPanel(QWidget* pnlInfo);
    void buildActionPanel(QWidget* pnlInfo);
    void buildProxyPanel();
    void buildProxyMenu();
    void StartConnection();
    void StopConnection();
    void ClearResults();
    void ShowTips();
    void placeForHeight(int clientHeight);
    void tmrDelayTimer();
    void btnAbortClick();
    void btnTryAgainClick();
    void btnImportProxyClick();
    void miBrowserClick(QAction* item);
    void redtTipsURLClick(const QString& url);
    void done(int result) override;

    QString FMenuList;
    QString FPathList;
    QString FErrorMessage;
    int FErrorCode = 0;
    bool FAllowSetProxy = true;
    QStringList FPathLoaderURL;
    QString FSoftwareID;
    QString FMenuID;
    QString FStatusMessage;
    QString FSystemProxy;
    QString FDefaultProxy;
    TBrowserKind FBrowserKind = bkOther;
    TShowMode FShowMode = smConnecting;
    int FAlwaysVisiblePartHeight = 0;
    int FTipsHeight = 0;
    int FProxyHeight = 0;

    components::WorkerLink* FWorkers;
    QTimer* tmrDelay = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnAbort = nullptr;
    QPushButton* btnTryAgain = nullptr;
    QWidget* pnlStatus = nullptr;
    QWidget* pnlTips = nullptr;
    QWidget* pnlAction = nullptr;
    QWidget* pnlProxy = nullptr;
    BusyIndicator* imgConnection = nullptr;
    QLabel* imgAbort = nullptr;
    QLabel* imgError = nullptr;
    TRichEditURL* redtTips = nullptr;
    QGroupBox* gbProxy = nullptr;
    QLabel* lblProxyServer = nullptr;
    QLabel* lblProxyUser = nullptr;
    QLabel* lblProxyPassword = nullptr;
    QLineEdit* edtProxyServer = nullptr;
    QLineEdit* edtProxyUser = nullptr;
    QLineEdit* edtProxyPassword = nullptr;
    QPushButton* btnImportProxy = nullptr;
    QMenu* pmnuProxy = nullptr;
};

// Runs the connection dialog until a locator answered (true: Menu and Paths, and the proxy triple as
// the dialog's edits left it) or the user closed it (false; ErrorMessage is the failure shown when it
// was closed in its error mode). The first attempt starts after `delaySeconds` when the proxy may be
// set and the delay is positive, else after 100 ms.
bool ShowConnectionDialog(const QString& caption, const QString& urlText, int delaySeconds,
    bool allowSetProxy, const QString& softwareId, const QString& menuId, soap::TProxySettings& proxy,
    QString& menu, QString& paths, QString& errorMessage);

} // namespace pathloader
