#pragma once

#include "components/signature/TContainerInfo.h"

#include <QMetaType>

namespace signature {

// Puts the signing component behind the sign-in dialog's certificate method: the dialog lists the
// identities that carry a certificate (key containers and the local crypto service's).
void installSignedLoginBackend();

} // namespace signature

Q_DECLARE_METATYPE(signature::TContainerInfo)
