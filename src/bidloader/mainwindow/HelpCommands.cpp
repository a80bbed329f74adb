/*
 * Opens the help file lying in the program's folder through the desktop, with a warning box when
 * that fails, and shows the version in an information box.
 */
#include "bidloader/mainwindow/HelpCommands.h"

#include "platform/ProgramVersion.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kHelpFile = QStringLiteral("HarvellaHelp.chm");

} // namespace

void showProgramHelp(QWidget* owner)
{
    const QString path = QDir(platform::SpecialFolders::programFolder()).filePath(kHelpFile);
    // isFile() is false for a missing path and also for a directory of that name, so the desktop
    // is asked only for a real file.
    if (!QFileInfo(path).isFile()) {
        // Both markers are filled by one arg() call, so a percent sign in the folder's path is not
        // taken for a marker.
        platform::MessageBox::show(owner,
            QStringLiteral("Не найден файл справки %1 в папке программы %2.")
                .arg(kHelpFile, QDir::toNativeSeparators(QFileInfo(path).path())),
            {}, platform::MsgIcon::Warning);
        return;
    }
    if (!platform::Desktop::openFile(path)) {
        platform::MessageBox::show(owner,
            QStringLiteral("Не удалось открыть файл справки %1. Для просмотра справки "
                           "нужна программа, открывающая файлы CHM.")
                .arg(QDir::toNativeSeparators(path)),
            {}, platform::MsgIcon::Warning);
    }
}

void showProgramVersion(QWidget* owner)
{
    platform::MessageBox::show(owner,
        QStringLiteral("Версия программы: ") + platform::ProgramVersion::displayVersion(), {},
        platform::MsgIcon::Information);
}
