#include "components/signature/SignatureLoginBackend.h"

#include "components/common/WorkerFailure.h"
#include "components/login/SignedLoginBackend.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/crypto/ECryptoError.h"

#include <QLoggingCategory>

namespace signature {
namespace {

Q_LOGGING_CATEGORY(lcSignedLogin, "harvella.signing.login")

// Reports that signing the sign-in key is not available yet.
class UnavailableWorker : public login::LoginWorker {
public:
    explicit UnavailableWorker(QString text)
        : login::LoginWorker(components::StatusWording::NoticesAndSignIn)
        , m_text(std::move(text))
    {
    }

protected:
    login::LoginResult call() override { throw components::WorkerError({ m_text, 0 }); }

private:
    QString m_text;
};

class SignatureBackend : public login::SignedLoginBackend {
public:
    QList<login::LoginCertificate> certificates() override
    {
        // A fresh component per refresh: providers installed meanwhile are seen.
        TSimpleSignVerify component;
        TContainerList list;
        try {
            component.GetContainerList(list, coListWithCert);
        } catch (const platform::crypto::ECryptoError& error) {
            // The dialog shows its own text; the reason (a key store open to others, say) goes here.
            qCWarning(lcSignedLogin) << "certificate list:" << error.message();
            throw;
        }
        QList<login::LoginCertificate> certificates;
        for (const TContainerListItem& item : std::as_const(list))
            certificates.append(
                { item.Text, static_cast<int>(item.Info.ProviderType), QVariant::fromValue(item.Info) });
        return certificates;
    }

    std::unique_ptr<login::LoginWorker> certificateWorker(
        const login::LoginCertificate&, const QString&, const login::LoginConnection&) override
    {
        return std::make_unique<UnavailableWorker>(login::certificateLoginUnavailableText());
    }

    std::unique_ptr<login::LoginWorker> idCardWorker(const login::LoginConnection&) override
    {
        return std::make_unique<UnavailableWorker>(login::idCardLoginUnavailableText());
    }
};

} // namespace

void installSignedLoginBackend()
{
    login::setSignedLoginBackend(std::make_unique<SignatureBackend>());
}

} // namespace signature
