#include "FakeCardReader.h"

namespace fakes {

QString FakeCardReader::readerUrl() const
{
    return QStringLiteral("http://localhost:%1%2").arg(port()).arg(path);
}

void FakeCardReader::answerSignature(const QByteArray& signature)
{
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

} // namespace fakes
