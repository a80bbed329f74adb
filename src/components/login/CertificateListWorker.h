#pragma once

#include "components/common/ComponentWorker.h"
#include "components/login/SignedLoginBackend.h"

namespace login {

// The search for signing identities of the sign-in dialog, made off the user-interface thread:
// the key containers that carry a certificate and the crypto service's certificates. A stop
// request ends a wait for the crypto service at once.
class CertificateListWorker : public components::TypedWorker<QList<LoginCertificate>> {
protected:
    QList<LoginCertificate> call() override;
};

} // namespace login
