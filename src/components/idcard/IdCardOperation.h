#pragma once

#include <QString>

namespace idcard {

// Signing with the identity card through the reader service at one address.
class TIDCardOperation {
public:
    explicit TIDCardOperation(const QString& aIdCardReaderUrl);

    // Sends aData (the Base64 text to sign) as the member "data" and returns the service's
    // signature text in aSignature, which is emptied first. Every failure raises IdCardError.
    void SignStringIdCard(const QString& aData, QString& aSignature);

private:
    QString fIdCardReaderUrl;
};

// Signs aData with the identity card through the reader service at aIdCardReaderUrl; the signature
// text comes back unchanged in aSignature (emptied first). Blocks the calling thread, which must be
// a worker thread. Failures raise IdCardError.
void SignStringWithIDCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl);

} // namespace idcard
