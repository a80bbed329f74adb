/*
 * Connects the sign-in dialog's certificate and card methods to the signing component. Once
 * installSignedLoginBackend has registered the backend, a list request turns each container entry
 * into a login record, and the chosen record later comes back to certificateWorker, which builds a
 * worker for one attempt.
 */
#include "components/signature/SignatureLoginBackend.h"

#include "components/login/SignedLoginBackend.h"
#include "components/signature/SignedLoginThreads.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/crypto/ECryptoError.h"

#include <QLoggingCategory>

namespace signature {
namespace {

Q_LOGGING_CATEGORY(lcSignedLogin, "harvella.signing.login")

class SignatureBackend : public login::SignedLoginBackend {
public:
    QList<login::LoginCertificate> certificates() override
    {
        // A fresh component per refresh: providers installed meanwhile are seen.
        TSimpleSignVerify component;
        TContainerList list;
        try {
            // A platform cryptography error is logged and rethrown unchanged, so the caller still
            // has to handle it; other exception types pass through without a log line.
            component.GetContainerList(list, coListWithCert);
        } catch (const platform::crypto::ECryptoError& error) {
            // The dialog shows its own text; the reason (a key store open to others, say) goes here.
            qCWarning(lcSignedLogin) << "certificate list:" << error.message();
            throw;
        }
        // The whole TContainerInfo travels inside the record's QVariant and is unpacked in
        // certificateWorker. Both sides must name the same type, because value() gives a
        // default-constructed identity on a mismatch.
        QList<login::LoginCertificate> certificates;
        for (const TContainerListItem& item : std::as_const(list))
            certificates.append(
                { item.Text, static_cast<int>(item.Info.ProviderType), QVariant::fromValue(item.Info) });
        return certificates;
    }

    std::unique_ptr<login::LoginWorker> certificateWorker(const login::LoginCertificate& certificate,
        const QString& password, const login::LoginConnection& connection) override
    {
        return std::make_unique<TClienLoginThreadDS>(
            certificate.record.value<TContainerInfo>(), password, connection);
    }

    std::unique_ptr<login::LoginWorker> idCardWorker(const login::LoginConnection& connection) override
    {
        return std::make_unique<TClienLoginThreadIDCard>(connection);
    }
};

} // namespace

void installSignedLoginBackend()
{
    login::setSignedLoginBackend(std::make_unique<SignatureBackend>());
}

} // namespace signature
