#pragma once

#include "bidloader/rowfilter/FilterColumn.h"
#include "bidloader/rowfilter/FilterTree.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace rowfilter {

// A filter file refused or not written; the message is for the user as it stands.
class FilterFileError : public platform::UserError {
public:
    using UserError::UserError;
};

// The largest filter file read.
inline constexpr qsizetype kMaxFilterFileSize = 64 * 1024;

// The filter file (docs/filter-file.md): UTF-8 lines, a header with the format's version, then one
// group of groups and conditions naming the columns by their keys. Writing needs every condition's
// column to have a key.
QByteArray writeFilterFile(const FilterNode& root, const QList<FilterColumn>& columns);

// Reads a filter for a list with these columns. Refuses with FilterFileError a file that is not a
// filter file, is of an unknown version, too large, malformed, or names a column the list lacks.
FilterNode readFilterFile(const QByteArray& bytes, const QList<FilterColumn>& columns);

// The same on a file on disk.
void saveFilterFile(const QString& path, const FilterNode& root, const QList<FilterColumn>& columns);
FilterNode loadFilterFile(const QString& path, const QList<FilterColumn>& columns);

} // namespace rowfilter
