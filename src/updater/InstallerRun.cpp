/*
 * Checks the signature of the downloaded installer, runs the extracted copy silently and reports
 * the outcome as true or a WorkerError. Extraction, start, wait and exit checks follow in that
 * order, and a step that fails leaves through fail(), so the final return stands for exit code 0.
 */
#include "updater/InstallerRun.h"

#include "components/common/WorkerFailure.h"
#include "platform/CodeSigning.h"

#include <QDeadlineTimer>
#include <QProcess>

namespace {

[[noreturn]] void fail(const QString& reason)
{
    throw components::WorkerError({ reason, 0 });
}

// How long a killed installer may take to go before it is left behind.
constexpr int KillWaitMs = 5000;

} // namespace

InstallerRun::InstallerRun(InstallerJob job)
    : m_job(std::move(job))
{
}

bool InstallerRun::call()
{
    // Declared before the process and held until call() returns, because the process runs from its
    // path and folder.
    std::unique_ptr<platform::VerifiedPayload> installer;
    try {
        installer = platform::CodeSigning::extractVerified(
            m_job.downloadedFile, m_job.trustFolder, m_job.cacheFolder, m_job.installerName);
    } catch (const platform::CodeSigningError& e) {
        fail(QStringLiteral("the installer was refused: ") + e.message());
    }

    // One deadline covers start and run: of 60000 ms, a start taking 2000 leaves about 58000.
    const QDeadlineTimer bound(m_job.timeoutMs);
    QProcess process;
    process.setProgram(installer->path());
    process.setArguments({ QStringLiteral("/verysilent"), QStringLiteral("/dir=") + m_job.programFolder });
    process.setWorkingDirectory(installer->folder());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    // A spent deadline gives 0 and an unlimited one -1, which would wait forever; both become 1
    // ms.
    if (!process.waitForStarted(int(qMax<qint64>(bound.remainingTime(), 1))))
        fail(QStringLiteral("the installer did not start: ") + process.errorString());
    // The wait also returns false for a process that has already ended, so the state tells a real
    // timeout.
    if (!process.waitForFinished(int(qMax<qint64>(bound.remainingTime(), 1)))
        && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(KillWaitMs);
        fail(QStringLiteral("the installer did not end within %1 ms and was stopped").arg(m_job.timeoutMs));
    }
    // Tested before the exit code, which means something only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("the installer crashed"));
    if (process.exitCode() != 0)
        fail(QStringLiteral("the installer ended with exit code %1").arg(process.exitCode()));
    return true;
}
