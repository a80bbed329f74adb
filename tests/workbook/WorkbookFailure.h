#pragma once

#include <QString>

#include <functional>

namespace testsupport {

// The message of the workbook error that `read` throws, or "" when it throws none.
QString workbookFailure(const std::function<void()>& read);

} // namespace testsupport
