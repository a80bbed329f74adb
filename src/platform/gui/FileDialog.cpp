/*
 * Sends each file-name question to the installed hook, or to Qt's static dialogs when the slot is
 * empty. Both receive the same caption, directory and filter.
 */
#include "platform/gui/FileDialog.h"

#include <QFileDialog>

namespace platform {
namespace {

FileDialog::Hook& hookSlot()
{
    static FileDialog::Hook hook;
    return hook;
}

} // namespace

QString FileDialog::getOpenFileName(
    QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    // The request keeps its default confirmsOverwrite of true, which says nothing about an open
    // dialog.
    if (hookSlot())
        return hookSlot()({ FileDialogRequest::Kind::Open, caption, directory, filter });
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& directory,
    const QString& filter, OverwriteQuestion overwrite)
{
    // ByCaller yields false here, which becomes DontConfirmOverwrite below, so the user is not
    // asked twice.
    const bool confirms = overwrite == OverwriteQuestion::ByDialog;
    if (hookSlot())
        return hookSlot()({ FileDialogRequest::Kind::Save, caption, directory, filter, confirms });
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr,
        confirms ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
}

void FileDialog::setHook(Hook hook)
{
    hookSlot() = std::move(hook);
}

} // namespace platform
