#pragma once

#include "support/HttpServer.h"
#include "support/TestPki.h"

namespace fakes {

// The identity-card reader service of the user's machine, on its own thread (see
// testsupport::HttpServer): it takes the JSON POST on "/sign_kta_cms" and answers as scripted.
// Every answer stays until the next one is scripted.
//
//   FakeCardReader reader;
//   reader.answerSignature("MIIB...");
//   reader.start();
//   ... SignStringWithIDCard(data, signature, reader.readerUrl()) ...
//   QCOMPARE(reader.requests().last().body, R"({"data":"..."})");
class FakeCardReader : public testsupport::HttpServer {
public:
    static inline const QString path = QStringLiteral("/sign_kta_cms");

    // "http://localhost:<port>/sign_kta_cms": the loopback host name, as the program uses it.
    QString readerUrl() const;

    // The card signed: status 0x9000 and the signature.
    void answerSignature(const QByteArray& signature);
    // A status word without a signature, in the body of an answer with `httpStatus`.
    void answerStatus(int status, int httpStatus = 200);
    // A status written as a JSON string ("error": "804").
    void answerStatusText(const QByteArray& status, int httpStatus = 200);
    // Any body, sent as JSON.
    void answerBody(const QByteArray& body, int httpStatus = 200);
    // Any reply of the test server (delays, resets, silence, cut bodies).
    void answerWith(const testsupport::HttpReply& reply);
    // Signs as a card holding `card` does: a detached CMS signature over the Base64-decoded "data"
    // at the present moment, answered as the card's signature. `signingKeyOf`, when given, signs in
    // place of the card's own key (see testsupport::signDetachedCms). Scripted answers come first;
    // forgetting them (clearReplies) lets the card sign again.
    void signAs(const testsupport::TestCertificate& card,
        const std::optional<testsupport::TestCertificate>& signingKeyOf = std::nullopt);
};

} // namespace fakes
