#pragma once

#include "components/common/ComponentWorker.h"

#include <QString>

// What one installer run needs, copied into its worker.
struct InstallerJob {
    QString downloadedFile;
    QString installerName;
    QString programFolder;
    QString cacheFolder; // the verified installer is run from a private folder under it
    QString trustFolder; // certificates trusted to sign installers
    int timeoutMs = 0; // longest the installer may run
};

// Runs the downloaded installer silently into the program folder, as a worker, so the window stays
// responsive. The installer runs only when its code signature is accepted, from a private copy that
// is removed afterwards. It succeeds when the installer ends by itself with exit code 0; a refused,
// unstartable, crashed or failing installer is its failure, and so is one still running at the
// bound, which is then ended.
class InstallerRun : public components::TypedWorker<bool> {
public:
    explicit InstallerRun(InstallerJob job);

protected:
    bool call() override;

private:
    const InstallerJob m_job;
};
