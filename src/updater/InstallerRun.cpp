#include "updater/InstallerRun.h"

#include "platform/CodeSigning.h"
#include "platform/Settings.h"

#include <QProcess>

bool runInstaller(const QString& downloadedFile, const QString& installerName, const QString& programFolder,
    const QString& cacheFolder, QString* reason)
{
    std::unique_ptr<platform::VerifiedPayload> installer;
    try {
        installer = platform::CodeSigning::extractVerified(downloadedFile,
            platform::Settings::string(platform::Setting::InstallerTrustFolder), cacheFolder, installerName);
    } catch (const platform::CodeSigningError& e) {
        *reason = QStringLiteral("the installer was refused: ") + e.message();
        return false;
    }

    QProcess process;
    process.setProgram(installer->path());
    process.setArguments({ QStringLiteral("/verysilent"), QStringLiteral("/dir=") + programFolder });
    process.setWorkingDirectory(installer->folder());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        *reason = QStringLiteral("the installer did not start: ") + process.errorString();
        return false;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        *reason = QStringLiteral("the installer crashed");
        return false;
    }
    if (process.exitCode() != 0) {
        *reason = QStringLiteral("the installer ended with exit code %1").arg(process.exitCode());
        return false;
    }
    return true;
}
