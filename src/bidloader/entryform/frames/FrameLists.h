#pragma once

#include <QStringView>

#include <optional>

class QComboBox;

namespace dataset {
class ClientDataSet;
}

// The lists of the exchange's options that the frames show: each item keeps its identifier, so what
// is saved is always the identifier of what is shown.
namespace framelists {

// Fills a list from the rows of an answer: the text shown and the identifier kept. The first option
// is chosen.
void fillList(QComboBox& box, const dataset::ClientDataSet& rows, QStringView key, QStringView shown);

// Shows the option of that identifier; none at all when the list no longer offers it, so a stored
// choice is never shown as another. Without an identifier the choice stays as it is.
void selectId(QComboBox& box, const std::optional<int>& id);

// The list offers options but shows none: a choice is still to be made.
bool awaitsChoice(const QComboBox& box);

// The identifier of the option shown; none without one.
std::optional<int> idOf(const QComboBox& box);

} // namespace framelists
