/*
 * Signs one text through the identity-card reader: the request manager posts it as a JSON member
 * and readIdCardReply takes the signature out of the reply. An exception from either step leaves
 * the caller's signature empty.
 */
#include "components/idcard/IdCardOperation.h"

#include "components/idcard/IdCardPostRequestManager.h"
#include "components/idcard/IdCardReply.h"

namespace idcard {

TIDCardOperation::TIDCardOperation(const QString& aIdCardReaderUrl, components::Cancellation* cancellation)
    : fIdCardReaderUrl(aIdCardReaderUrl)
    , m_cancellation(cancellation)
{
}

void TIDCardOperation::SignStringIdCard(const QString& aData, QString& aSignature)
{
    aSignature.clear();
    TIdCardPostRequestManager manager(fIdCardReaderUrl, m_cancellation);
    QByteArray response;
    // The manager splits at the first colon only, so "data:QUJD" becomes the key "data" with the
    // value "QUJD".
    manager.SendRequestAndReceiveResponse(QStringLiteral("data:") + aData, response);
    aSignature = readIdCardReply(response);
}

void SignStringWithIDCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl,
    components::Cancellation* cancellation)
{
    aSignature.clear();
    TIDCardOperation operation(aIdCardReaderUrl, cancellation);
    operation.SignStringIdCard(aData, aSignature);
}

} // namespace idcard
