/*
 * Checks each request, then passes it either to the installed hook or to Qt. The check comes
 * first, so a refused request returns false without reaching the hook, and tests see the same
 * refusals as users. The hook lives in one process-wide slot that setHook replaces.
 */
#include "platform/gui/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace platform {
namespace {

Desktop::Hook& hookSlot()
{
    // Created on first use and empty until setHook fills it; an empty std::function tests false,
    // which selects the real desktop.
    static Desktop::Hook hook;
    return hook;
}

} // namespace

bool Desktop::openFile(const QString& path)
{
    const QFileInfo file(path);
    // A directory fails this test too, not just a missing path.
    if (!file.isFile())
        return false;
    if (hookSlot())
        return hookSlot()({ DesktopRequest::Kind::OpenFile, file.absoluteFilePath(), {}, {} });
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool Desktop::openUrl(const QUrl& url)
{
    if (!isOpenableLink(url))
        return false;
    if (hookSlot())
        return hookSlot()({ DesktopRequest::Kind::OpenUrl, url.toString(), {}, {} });
    return QDesktopServices::openUrl(url);
}

bool Desktop::startProgram(
    const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return startProgram(
        program, arguments, workingDirectory, QProcessEnvironment(QProcessEnvironment::InheritFromParent));
}

bool Desktop::startProgram(const QString& program, const QStringList& arguments,
    const QString& workingDirectory, const QProcessEnvironment& environment)
{
    if (program.isEmpty())
        return false;
    if (hookSlot())
        return hookSlot()(
            { DesktopRequest::Kind::StartProgram, program, arguments, workingDirectory, environment });
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    // The program outlives the local QProcess; true means it started, not that it succeeded.
    return process.startDetached();
}

bool Desktop::isOpenableLink(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // Mail links carry no host, so the path is tested: "mailto:?subject=x" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void Desktop::setHook(Hook hook)
{
    hookSlot() = std::move(hook);
}

} // namespace platform
