/*
 * Fetches the certificates under the worker's own cancellation, so stopping it reaches the search.
 */
#include "components/login/CertificateListWorker.h"

namespace login {

QList<LoginCertificate> CertificateListWorker::call()
{
    return signedLoginBackend().certificates(cancellation());
}

} // namespace login
