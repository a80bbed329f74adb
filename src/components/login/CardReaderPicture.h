#pragma once

#include <QPixmap>

namespace login {

// The picture of a card reader with a card in its slot (121×88), in colour or greyed for when the
// identity-card method is not the chosen one.
QPixmap cardReaderPicture(bool enabled);

} // namespace login
