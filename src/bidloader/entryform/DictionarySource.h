#pragma once

#include <QList>
#include <QModelIndex>
#include <QString>

#include <optional>
#include <utility>

// Where the list editors of the bid table get their entries: (name, code) pairs of a dictionary
// column, asked of the exchange with the row as context when a list opens.
class DictionarySource {
public:
    // How a list may be used when it opens.
    struct Access {
        bool open = true; // false: the list stays empty and nothing can be chosen
        bool readOnly = false;
        std::optional<bool> editable; // a change of whether typed text is taken; none keeps it
    };
    using Entries = QList<std::pair<QString, QString>>;

    // Decides how the list of `cell` opens; a column may be let take typed text from now on.
    virtual Access openList(const QModelIndex& cell) = 0;
    // The entries the list of `column` offers for `row`.
    virtual Entries listFor(int column, const QModelIndex& row) = 0;

protected:
    ~DictionarySource() = default;
};
