#include "components/idcard/IdCardPostRequestManager.h"

#include "components/common/CancellableExchange.h"
#include "components/idcard/IdCardError.h"
#include "platform/Settings.h"
#include "soap/SoapExchange.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace idcard {
namespace {

// The text of a failure below HTTP: the system's ("Connection refused") when it gave one.
QString failureText(const soap::ExchangeResult& result)
{
    return result.systemError != 0 ? qt_error_string(result.systemError) : result.errorString;
}

} // namespace

TIdCardPostRequestManager::TIdCardPostRequestManager(
    const QString& aIdCardReaderUrl, components::Cancellation* cancellation)
    : fIdCardReaderUrl(aIdCardReaderUrl)
    , fHTTP(std::make_unique<components::CancellableExchange>(cancellation))
{
}

TIdCardPostRequestManager::~TIdCardPostRequestManager() = default;

void TIdCardPostRequestManager::SendRequestAndReceiveResponse(const QString& aRequest, QByteArray& aResponse)
{
    aResponse.clear();
    // The call blocks until the user is done at the reader; on the user-interface thread that would
    // freeze the program.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        throw std::logic_error("The identity-card reader is called on the user-interface thread");

    const qsizetype colon = aRequest.indexOf(u':');
    if (colon >= 0)
        fObjJSON.insert(aRequest.left(colon), aRequest.mid(colon + 1));
    fsJSON = QJsonDocument(fObjJSON).toJson(QJsonDocument::Compact);

    soap::ExchangeRequest request;
    request.url = QUrl(fIdCardReaderUrl);
    request.headers = { "Content-Type: application/json; charset=utf-8" };
    request.body = fsJSON;
    request.responseBound = platform::Settings::int64(platform::Setting::IdCardReplyBound);
    // The user's time at the reader counts too; a reader that never answers must not hold the
    // sign-in for ever.
    request.deadlineMs = static_cast<int>(std::clamp<qint64>(
        platform::Settings::int64(platform::Setting::IdCardDeadlineMs), 1, std::numeric_limits<int>::max()));

    const soap::ExchangeResult result = fHTTP->run(request);

    using Stop = soap::ExchangeResult::Stop;
    switch (result.stop) {
    case Stop::Cancelled: throw IdCardError(cancelledText());
    case Stop::Bound: return; // no reply that could be read
    case Stop::OutOfMemory: throw std::bad_alloc();
    case Stop::Deadline: throw IdCardError(deadlineText());
    case Stop::Inactivity: // no inactivity limit is set
    case Stop::None: break;
    }
    if (result.httpStatus == 0 || result.failure != soap::ExchangeResult::Failure::None)
        throw IdCardError(failureText(result));
    // Status 400 carries the service's own status in its body.
    if ((result.httpStatus >= 200 && result.httpStatus < 300) || result.httpStatus == 400)
        aResponse = result.body;
}

QString deadlineText()
{
    // The sign-in's own wording of a request that took too long.
    return QStringLiteral("Время ожидания истекло");
}

QString cancelledText()
{
    return QStringLiteral("The identity-card reader request was cancelled");
}

} // namespace idcard
