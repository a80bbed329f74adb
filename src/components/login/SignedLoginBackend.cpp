#include "components/login/SignedLoginBackend.h"

#include "components/common/WorkerFailure.h"

namespace login {
namespace {

// Reports, as any failed attempt does, that the method cannot be used in this installation.
class UnavailableLoginWorker : public LoginWorker {
public:
    explicit UnavailableLoginWorker(QString text)
        : LoginWorker(components::StatusWording::NoticesAndSignIn)
        , m_text(std::move(text))
    {
    }

protected:
    LoginResult call() override { throw components::WorkerError({ m_text, 0 }); }

private:
    QString m_text;
};

class BuiltInBackend : public SignedLoginBackend {
public:
    QList<LoginCertificate> certificates() override { return {}; }

    std::unique_ptr<LoginWorker> certificateWorker(
        const LoginCertificate&, const QString&, const LoginConnection&) override
    {
        return std::make_unique<UnavailableLoginWorker>(certificateLoginUnavailableText());
    }

    std::unique_ptr<LoginWorker> idCardWorker(const LoginConnection&) override
    {
        return std::make_unique<UnavailableLoginWorker>(idCardLoginUnavailableText());
    }
};

std::unique_ptr<SignedLoginBackend>& installedBackend()
{
    static std::unique_ptr<SignedLoginBackend> backend = std::make_unique<BuiltInBackend>();
    return backend;
}

} // namespace

SignedLoginBackend& signedLoginBackend()
{
    return *installedBackend();
}

void setSignedLoginBackend(std::unique_ptr<SignedLoginBackend> backend)
{
    installedBackend() = backend ? std::move(backend) : std::make_unique<BuiltInBackend>();
}

QString certificateLoginUnavailableText()
{
    return QStringLiteral("Вход с использованием средств ЭЦП недоступен: средства подписи не установлены");
}

QString idCardLoginUnavailableText()
{
    return QStringLiteral("Вход по ЭЦП ID-карты недоступен: средства подписи не установлены");
}

} // namespace login
