#pragma once

#include "components/updatercommandline/UpdaterCommandLine.h"
#include "platform/gui/MessageBox.h"
#include "updater/UpdateLog.h"
#include "updater/UpdaterFolders.h"
#include "updater/unConstants.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
struct DownloadProgress;

namespace components {
class WorkerLink;
struct WorkerFailure;
} // namespace components

// Novex's window: the installed and the available version, "Update" and "Exit". Update checks that
// the program folder is writable, downloads the installer, runs it silently into the program folder
// and starts the program again; every step is shown in the status bar and written to "update.log".
class TfmMain : public QWidget {
    Q_OBJECT
public:
    TfmMain(UpdaterCommandLine parameters, UpdaterFolders folders, QWidget* parent = nullptr);
    ~TfmMain() override;

    const UpdaterTexts& texts() const { return m_texts; }
    // The download timeouts (defaults: 10 s to connect, 15 s without data once connected).
    void setDownloadTimeouts(int connectTimeoutMs, int readTimeoutMs);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void btUpdateClick();
    void btExitClick();

private:
    void downloadProgress(const DownloadProgress& progress);
    void downloadFailed(const components::WorkerFailure& failure);
    void DownloadTerminated(bool downloadOK);
    void installed();
    void notInstalled(const components::WorkerFailure& failure);

    void buildControls();
    void ApplyTexts();
    void RemoveLeftovers();
    void install();
    void stopProgressAnimation();
    void finishAttempt();
    QString programFolderFile(const QString& name) const;
    void boxSystemModal(const QString& text, platform::MsgIcon icon);

    const UpdaterCommandLine m_parameters;
    const UpdaterFolders m_folders;
    const UpdaterTexts m_texts;
    UpdateLog LogFile;
    components::WorkerLink* Downloader; // the download of the current attempt
    components::WorkerLink* m_installerRun; // then its installer run
    QString m_installerFile; // what the current attempt downloads into
    bool m_installing = false;
    int m_attempt = 0;
    qint64 m_progressDivisor = 1;
    int m_connectTimeoutMs = 10000;
    int m_readTimeoutMs = 15000;

    QLabel* lblCurVersion = nullptr;
    QLabel* lblCurVersionValue = nullptr;
    QLabel* lblActVersion = nullptr;
    QLabel* lblActVersionValue = nullptr;
    QLabel* imLogo = nullptr;
    QProgressBar* prbDownload = nullptr;
    QStatusBar* stbState = nullptr;
    QPushButton* btUpdate = nullptr;
    QPushButton* btExit = nullptr;
};
