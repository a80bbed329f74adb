#pragma once

#include "bidloader/entryform/UniColumn.h"
#include "platform/Error.h"

#include <QList>
#include <QString>

namespace dataset {
class ClientDataSet;
}

// A template the bid-entry form cannot be built from; the message is meant for the user.
class UniTemplateError : public platform::UserError {
public:
    using platform::UserError::UserError;
};

// Reads the bid template (the rows of "odpUniTemplate") into one column per row, at index
// field_number - 1. The template comes from the server, so it is checked before any column is
// made: the field numbers run 1..n without gaps or repeats, every field has a name, "CHECK" is
// there, and every column number a row refers to (its master, its collapse weight) lies inside the
// template. Anything else throws UniTemplateError. A name given twice (without regard to case) is
// written to the log: names are looked up without regard to case, and the first column wins.
QList<UniColumnSpec> readUniTemplate(dataset::ClientDataSet& rows);

// The number of the column that an "n*" collapse rule weights by (1-based), or nothing for a rule
// of another form.
std::optional<int> collapseWeightColumn(const QString& countWhenCollapsing);
