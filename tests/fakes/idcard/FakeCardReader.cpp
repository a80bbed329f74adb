/*
 * Turns scripted card statuses and signatures into JSON replies of a local HTTP server. The fixed
 * answers pass through one body function and replace the reply set for the signing path, while
 * signAs installs a handler that computes a CMS signature for each request. Texts are spliced into
 * the JSON unescaped, so they must not contain quotes or backslashes.
 */
#include "FakeCardReader.h"

#include "support/TestCms.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace fakes {

QString FakeCardReader::readerUrl() const
{
    return QStringLiteral("http://localhost:%1%2").arg(port()).arg(path);
}

void FakeCardReader::answerSignature(const QByteArray& signature)
{
    // 36864 is 0x9000, the status of a successful signature.
    answerBody(R"({"error":36864,"sig":")" + signature + R"("})");
}

void FakeCardReader::answerStatus(int status, int httpStatus)
{
    answerBody(R"({"error":)" + QByteArray::number(status) + '}', httpStatus);
}

void FakeCardReader::answerStatusText(const QByteArray& status, int httpStatus)
{
    answerBody(R"({"error":")" + status + R"("})", httpStatus);
}

void FakeCardReader::answerBody(const QByteArray& body, int httpStatus)
{
    answerWith(testsupport::HttpReply::withStatus(httpStatus, body, "application/json; charset=utf-8"));
}

void FakeCardReader::answerWith(const testsupport::HttpReply& reply)
{
    setReply(path, reply);
}

void FakeCardReader::signAs(
    const testsupport::TestCertificate& card, const std::optional<testsupport::TestCertificate>& signingKeyOf)
{
    // The certificates are captured by value because the handler runs after this function has
    // returned.
    setHandler([card, signingKeyOf](const testsupport::HttpRequest& request) {
        // A body that is not JSON or lacks "data" yields empty content, which is signed all the
        // same.
        const QByteArray content = QByteArray::fromBase64(QJsonDocument::fromJson(request.body)
                                                              .object()
                                                              .value(QStringLiteral("data"))
                                                              .toString()
                                                              .toLatin1());
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QByteArray signature = signingKeyOf
            ? testsupport::signDetachedCms(*signingKeyOf, content, now, &card)
            : testsupport::signDetachedCms(card, content, now);
        return testsupport::HttpReply::withStatus(200,
            R"({"error":36864,"sig":")" + signature.toBase64() + R"("})", "application/json; charset=utf-8");
    });
}

} // namespace fakes
