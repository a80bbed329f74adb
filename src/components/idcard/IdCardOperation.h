#pragma once

#include <QString>

namespace components {
class Cancellation;
}

namespace idcard {

// Signing with the identity card through the reader service at one address.
class TIDCardOperation {
public:
    // A cancellation (the calling worker's) ends the exchange under way from any thread.
    explicit TIDCardOperation(
        const QString& aIdCardReaderUrl, components::Cancellation* cancellation = nullptr);

    // Sends aData (the Base64 text to sign) as the member "data" and returns the service's
    // signature text in aSignature, which is emptied first. Every failure raises IdCardError.
    void SignStringIdCard(const QString& aData, QString& aSignature);

private:
    QString fIdCardReaderUrl;
    components::Cancellation* m_cancellation;
};

// Signs aData with the identity card through the reader service at aIdCardReaderUrl; the signature
// text comes back unchanged in aSignature (emptied first). Blocks the calling thread, which must be
// a worker thread; the worker's cancellation, when given, ends the wait at once. Failures raise
// IdCardError.
void SignStringWithIDCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl,
    components::Cancellation* cancellation = nullptr);

} // namespace idcard
