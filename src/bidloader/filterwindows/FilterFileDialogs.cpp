/*
 * Joins the file dialogs to the reading and writing of filter files: a chosen path goes to
 * loadFilterFile() or saveFilterFile(), and a FilterFileError ends here as a warning box, so
 * callers need no handler for it.
 */
#include "bidloader/filterwindows/FilterFileDialogs.h"

#include "bidloader/rowfilter/FilterFile.h"
#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageBox.h"

using namespace rowfilter;

std::optional<FilterNode> openFilterFile(QWidget* parent, const QList<FilterColumn>& columns)
{
    const QString path
        = platform::FileDialog::getOpenFileName(parent, {}, {}, QString::fromUtf16(kFilterFileMask));
    // An empty path means the user cancelled, which is no error and brings no box.
    if (path.isEmpty())
        return std::nullopt;
    try {
        return loadFilterFile(path, columns);
    } catch (const FilterFileError& error) {
        platform::MessageBox::show(parent, error.message(), {}, platform::MsgIcon::Warning);
        return std::nullopt;
    }
}

void saveFilterFileAs(QWidget* parent, const FilterNode& root, const QList<FilterColumn>& columns)
{
    const QString path = platform::FileDialog::getSaveFileName(
        parent, {}, QString::fromUtf16(kNewFilterFileName), QString::fromUtf16(kFilterFileMask));
    if (path.isEmpty())
        return;
    try {
        saveFilterFile(path, root, columns);
    } catch (const FilterFileError& error) {
        platform::MessageBox::show(parent, error.message(), {}, platform::MsgIcon::Warning);
    }
}
