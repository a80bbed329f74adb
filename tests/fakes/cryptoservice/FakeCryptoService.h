#pragma once

#include "support/RawTcpServer.h"
#include "support/TestPki.h"
#include "support/WaitableLog.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

#include <optional>

namespace fakes {

// One request frame the fake received in full.
struct CryptoServiceRequest {
    quint8 type = 0;
    QByteArray document;
};

// What the fake does with one request: the bytes it answers with, how they leave and how the
// connection ends. Replies are used in the order they were scripted, one per request; once the
// script is used up the last reply serves every further request.
struct CryptoServiceReply {
    enum class End { Close, Reset, StayOpen };

    QByteArray bytes;
    int dripBytes = 0; // > 0: that many bytes per step, dripIntervalMs apart
    int dripIntervalMs = 1;
    End end = End::Close;

    // A whole frame of the given type around the document.
    static CryptoServiceReply frame(quint8 type, const QByteArray& document);
    // "<?xml ...?>" and "<OperationResponse Type=...>children</OperationResponse>" in a frame of the
    // given type.
    static CryptoServiceReply document(quint8 type, const QString& responseType, const QString& children);
    // An error report (type 0x60) carrying `message`.
    static CryptoServiceReply errorReport(const QString& message);
    // Raw bytes, for frames the protocol does not allow.
    static CryptoServiceReply raw(const QByteArray& bytes, End end = End::Close);
    // Never answers and keeps the connection open.
    static CryptoServiceReply silence();
    // The same reply delivered in pieces of `bytesPerStep`.
    CryptoServiceReply dripped(int bytesPerStep, int intervalMs = 1) const;
};

// The local crypto service as a test double: a raw TCP server on 127.0.0.1 (thread of its own)
// that reads request frames, records each and answers from its script.
class FakeCryptoService : public testsupport::RawTcpServer {
public:
    FakeCryptoService();
    ~FakeCryptoService() override;

    void script(const CryptoServiceReply& reply);
    void script(const QList<CryptoServiceReply>& replies);
    // Stops reading requests altogether, as a hung service does: the client's sends back up.
    void stopReading();

    // Once the script is used up, answers certificate listings and sign requests itself, as a
    // service holding `certificate` and its key, opened with `password`, does: the listing names
    // the certificate (its identifier is its subject key identifier in hexadecimal), and a sign
    // request for it with the right password gets a detached CMS signature over the content at the
    // request's signing time. `signingKeyOf`, when given, signs in place of the certificate's own
    // key (a certificate with the same issuer and serial number and another key): a signature that
    // does not match the certificate.
    void hold(const testsupport::TestCertificate& certificate, const QString& password,
        const std::optional<testsupport::TestCertificate>& signingKeyOf = std::nullopt);
    // Sign requests are never answered (their connection stays open); listings still are.
    void stallSigning();
    // The identifier the listing gives `certificate`.
    static QString certificateId(const testsupport::TestCertificate& certificate);
    // What the fake answers to a sign request with another password.
    static QString wrongPasswordText();

    testsupport::WaitableLog<CryptoServiceRequest>& requests() { return m_requests; }

private:
    struct Held {
        testsupport::TestCertificate certificate;
        QString password;
        std::optional<testsupport::TestCertificate> signingKeyOf;
    };

    void onInput(testsupport::ServerConnection& connection);
    CryptoServiceReply nextReply(const CryptoServiceRequest& request);
    CryptoServiceReply answerAsHolder(const Held& held, const CryptoServiceRequest& request) const;

    testsupport::WaitableLog<CryptoServiceRequest> m_requests;
    QMutex m_mutex;
    QQueue<CryptoServiceReply> m_script;
    CryptoServiceReply m_last;
    bool m_stopReading = false;
    bool m_stallSigning = false;
    std::optional<Held> m_held;
};

} // namespace fakes
