#include "components/idcard/IdCardOperation.h"

#include "components/idcard/IdCardPostRequestManager.h"
#include "components/idcard/IdCardReply.h"

namespace idcard {

TIDCardOperation::TIDCardOperation(const QString& aIdCardReaderUrl)
    : fIdCardReaderUrl(aIdCardReaderUrl)
{
}

void TIDCardOperation::SignStringIdCard(const QString& aData, QString& aSignature)
{
    aSignature.clear();
    TIdCardPostRequestManager manager(fIdCardReaderUrl);
    QByteArray response;
    manager.SendRequestAndReceiveResponse(QStringLiteral("data:") + aData, response);
    aSignature = readIdCardReply(response);
}

void SignStringWithIDCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl)
{
    aSignature.clear();
    TIDCardOperation operation(aIdCardReaderUrl);
    operation.SignStringIdCard(aData, aSignature);
}

} // namespace idcard
