/*
 * Starts a program from its own folder, choosing the user first. invokingUser() yields a uid only
 * when root acts for somebody else; without one the desktop helper starts the program with the
 * current rights, otherwise setpriv starts it under that user's ids, groups and home.
 */
#include "updater/ProgramRestart.h"

#include "platform/gui/Desktop.h"

#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace {

// Changes user and groups, then runs the program (util-linux, always present on Debian).
const QString Setpriv = QStringLiteral("/usr/bin/setpriv");

// The user on whose behalf root runs Novex, from the variables sudo and pkexec set.
std::optional<uid_t> invokingUser()
{
    // Only root can switch user, so the variables are ignored for anyone else.
    if (geteuid() != 0)
        return std::nullopt;
    for (const char* name : { "SUDO_UID", "PKEXEC_UID" }) {
        bool ok = false;
        const uint uid = qEnvironmentVariable(name).toUInt(&ok);
        // An unset variable fails the conversion, and 0 would be root again; with SUDO_UID=0 and
        // PKEXEC_UID=1000 the result is 1000.
        if (ok && uid != 0)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

} // namespace

bool restartProgram(const QString& programFile, QString* reason)
{
    const QString folder = QFileInfo(programFile).absolutePath();
    const std::optional<uid_t> uid = invokingUser();
    if (!uid) {
        if (platform::Desktop::startProgram(programFile, {}, folder))
            return true;
        *reason = QStringLiteral("the program did not start: ") + programFile;
        return false;
    }

    // The entry lies in storage that the next user lookup may overwrite, so it is used up within
    // this function.
    const passwd* user = getpwuid(*uid);
    if (!user) {
        *reason = QStringLiteral("the invoking user %1 is unknown").arg(*uid);
        return false;
    }
    const QString name = QString::fromLocal8Bit(user->pw_name);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The inherited environment is root's; without these the program would look for its files in
    // root's home.
    environment.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(user->pw_dir));
    environment.insert(QStringLiteral("USER"), name);
    environment.insert(QStringLiteral("LOGNAME"), name);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProgram(Setpriv);
    // The supplementary groups are replaced by the user's own, and "--" keeps the program path
    // from being read as an option.
    process.setArguments(
        { QStringLiteral("--reuid=%1").arg(user->pw_uid), QStringLiteral("--regid=%1").arg(user->pw_gid),
            QStringLiteral("--init-groups"), QStringLiteral("--"), programFile });
    if (!process.startDetached()) {
        *reason = QStringLiteral("the program did not start as %1: ").arg(name) + process.errorString();
        return false;
    }
    return true;
}
