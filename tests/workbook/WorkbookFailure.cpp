/*
 * Turns a thrown WorkbookError into its text; an exception of another type passes through to the
 * caller.
 */
#include "WorkbookFailure.h"

#include "workbook/WorkbookError.h"

namespace testsupport {

QString workbookFailure(const std::function<void()>& read)
{
    try {
        read();
    } catch (const workbook::WorkbookError& error) {
        return error.message();
    }
    return {};
}

} // namespace testsupport
