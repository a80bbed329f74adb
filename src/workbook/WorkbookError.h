#pragma once

#include "platform/Error.h"

#include <QString>

namespace workbook {

// A workbook that cannot be read or written. Its message is meant for the user's error box as it
// stands: it names the file and says what is wrong with it.
class WorkbookError : public platform::UserError {
public:
    using UserError::UserError;
};

// The messages, one place for every reader and the writer. `file` is the name shown to the user.
namespace messages {
QString cannotOpen(const QString& file, const QString& reason);
QString notAWorkbook(const QString& file);
QString damaged(const QString& file);
QString passwordProtected(const QString& file);
QString tooManyBytes(const QString& file, qint64 bound);
QString tooManyRows(const QString& file, qint64 bound);
QString tooManyStrings(const QString& file, qint64 bound);
QString tooManyCells(const QString& file, qint64 bound);
QString cannotSave(const QString& file, const QString& reason);
// Why a file could not be written, from the system's error number: the common reasons worded for
// the user, any other as the system's own text.
QString fileFailure(int error);
} // namespace messages

} // namespace workbook
