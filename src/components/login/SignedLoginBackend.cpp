#include "components/login/SignedLoginBackend.h"

#include "components/login/SignedLoginThreads.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/crypto/ECryptoError.h"

#include <QLoggingCategory>

Q_DECLARE_METATYPE(signature::TContainerInfo)

namespace login {
namespace {

Q_LOGGING_CATEGORY(lcSignedLogin, "harvella.signing.login")

// The signing component behind the certificate and identity-card methods: the dialog lists the
// identities that carry a certificate (key containers and the local crypto service's).
class SigningComponentBackend : public SignedLoginBackend {
public:
    QList<LoginCertificate> certificates(components::Cancellation& cancellation) override
    {
        // A fresh component per refresh: providers installed meanwhile are seen.
        signature::TSimpleSignVerify component;
        component.setCancellation(&cancellation);
        signature::TContainerList list;
        try {
            component.GetContainerList(list, signature::coListWithCert);
        } catch (const platform::crypto::ECryptoError& error) {
            // The dialog shows its own text; the reason (a key store open to others, say) goes here.
            qCWarning(lcSignedLogin) << "certificate list:" << error.message();
            throw;
        }
        QList<LoginCertificate> certificates;
        for (const signature::TContainerListItem& item : std::as_const(list)) {
            const bool needsPassword
                = item.Info.ProviderType == signature::ServiceProviderType || item.Info.IsKeyEncrypted;
            certificates.append({ item.Info.ContainerName, static_cast<int>(item.Info.ProviderType),
                needsPassword, QVariant::fromValue(item.Info) });
        }
        return certificates;
    }

    std::unique_ptr<LoginWorker> certificateWorker(const LoginCertificate& certificate,
        const QString& password, const LoginConnection& connection) override
    {
        return std::make_unique<TClienLoginThreadDS>(
            certificate.record.value<signature::TContainerInfo>(), password, connection);
    }

    std::unique_ptr<LoginWorker> idCardWorker(const LoginConnection& connection) override
    {
        return std::make_unique<TClienLoginThreadIDCard>(connection);
    }
};

std::unique_ptr<SignedLoginBackend>& installedBackend()
{
    static std::unique_ptr<SignedLoginBackend> backend = std::make_unique<SigningComponentBackend>();
    return backend;
}

} // namespace

SignedLoginBackend& signedLoginBackend()
{
    return *installedBackend();
}

void setSignedLoginBackend(std::unique_ptr<SignedLoginBackend> backend)
{
    installedBackend() = backend ? std::move(backend) : std::make_unique<SigningComponentBackend>();
}

} // namespace login
