/*
 * Runs the certificate list, sign, verify, envelope and IAP operations against a fake crypto
 * service on the local machine. A test normally scripts the reply first, then makes one blocking
 * call and compares the output buffers, the returned fields and the error text. Success cases also
 * check the request the fake recorded, which ties each operation to its frame type (0x61 to 0x65)
 * and its exact XML. The fake is created afresh for every test, so request counts start at zero.
 * Some operations are called through the free CS functions and others through TCryptoOperation,
 * with the same connection parameters.
 */
#include "support/TestMain.h"

#include "components/cryptoservice/pkxCryptoIMPL.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"
#include "support/XmlCompare.h"

using namespace cryptoservice;
using fakes::CryptoServiceReply;
using fakes::FakeCryptoService;

// QTest::addColumn and QFETCH need the reply type known to Qt's metatype system. The macro has to
// stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(fakes::CryptoServiceReply)

namespace {

// A numeric loopback address is required here: with default settings the client refuses
// "localhost" because it does not look up names.
const QString kHost = QStringLiteral("127.0.0.1");
// No time spec is given, so this is local time. The sign and envelope requests are expected to
// carry the same clock digits, 10:20:30, followed by Z.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 20, 30));

// Builds the certificate element that the list, sign and verify replies share. The placeholders
// are numbered by argument, not by position: %1 is the identifier in the last extension, although
// %2, the subject name, comes earlier in the text. Both are filled in one pass, so a percent sign
// inside a value would not be expanded again.
QString certificateXml(const QString& id, const QString& commonName)
{
    return QStringLiteral("<Certificate><CertificateValidity><NotBefore>2024-01-15T08:00:00Z</NotBefore>"
                          "<NotAfter>2025-01-15T08:00:00Z</NotAfter></CertificateValidity>"
                          "<Subject><A Oid=\"2.5.4.3\">%2</A></Subject>"
                          "<Issuer><A Oid=\"2.5.4.3\">УЦ Биржи</A></Issuer>"
                          "<Extensions><A Oid=\"2.5.29.14\">%1</A></Extensions></Certificate>")
        .arg(id, commonName);
}

// The data must be set before opening, since QBuffer ignores setData on an open buffer. Opening
// with ReadWrite leaves the position at 0 and keeps the bytes. The parent owns the stream, so
// buffers made with the test object as parent live until that object is destroyed, not just until
// the test ends.
QBuffer* buffer(QObject* parent, const QByteArray& bytes = {})
{
    auto* stream = new QBuffer(parent);
    stream->setData(bytes);
    stream->open(QIODevice::ReadWrite);
    return stream;
}

} // namespace

class TestCryptoServiceOperations : public QObject {
    Q_OBJECT

    FakeCryptoService* m_service = nullptr;

    // Returns the recorded request document, or a short explanatory text when the count or the
    // frame type is wrong. The QTest check macros return without a value and cannot be used in a
    // function that returns a QByteArray, so the text is left to fail the caller's comparison and
    // show up in its message.
    QByteArray onlyRequest(quint8 type)
    {
        // Waiting covers a request that is recorded slightly late. The second test of the count
        // then rejects a client that sent more than one.
        if (!m_service->requests().waitForCount(1) || m_service->requests().count() != 1)
            return "not exactly one request";
        const fakes::CryptoServiceRequest request = m_service->requests().at(0);
        return request.type == type ? request.document : QByteArray("wrong frame type");
    }

private slots:
    void init()
    {
        // Settings are process-wide, so they go back to their defaults before the client or the
        // fake can read them. The fake is started here because the tests take its port for their
        // calls.
        platform::Settings::resetToDefaults();
        m_service = new FakeCryptoService;
        m_service->start();
    }

    void cleanup()
    {
        // Runs after a failed test as well, so the next init() does not leak the previous fake or
        // leave it listening.
        delete m_service;
        m_service = nullptr;
    }

    void certificateList()
    {
        m_service->script(CryptoServiceReply::document(0x61, QStringLiteral("privateKeysEnumeration"),
            QStringLiteral("<Certificates ValidAmount=\"2\">")
                + certificateXml(QStringLiteral("01AB"), QStringLiteral("Иванов"))
                + certificateXml(QStringLiteral("02CD"), QStringLiteral("Петров"))
                + QStringLiteral("</Certificates>")));
        TArrayCertificateInfo list;
        QString error;
        QVERIFY2(CSGetCertificateList(list, error, kHost, m_service->port(), 5000, 5000), qPrintable(error));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].IDCertificate, QStringLiteral("01AB"));
        QCOMPARE(list[1].SubjectCommonName, QStringLiteral("Петров"));
        // The display name is put together from subject, validity dates and issuer. The reply's
        // 2024-01-15T08:00:00Z appears as 15.01.2024: day first, with the time dropped.
        QCOMPARE(list[0].CertSubjectName(),
            QStringLiteral("Иванов на период с 15.01.2024 по 15.01.2025 УЦ Биржи"));
        HV_COMPARE_XML(onlyRequest(0x61), QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
            <OperationRequest Type="privateKeysEnumeration">
              <KeyUsageMask>0x80</KeyUsageMask><Restrictions>valid</Restrictions><ReturnCertType>xml</ReturnCertType>
            </OperationRequest>)"));
    }

    // The three rows fail at different stages. An error report is a valid reply whose text is
    // handed on unchanged, malformed XML passes the frame check and fails in parsing, and a 0x62
    // frame in answer to a 0x61 request is already refused while receiving.
    void certificateListFailures_data()
    {
        QTest::addColumn<CryptoServiceReply>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("error report")
            << CryptoServiceReply::errorReport(QStringLiteral("Служба не готова")) << "Служба не готова";
        QTest::newRow("malformed XML") << CryptoServiceReply::frame(0x61, "<?xml version=\"1.0\"?><Operation")
                                       << "Ошибка при получении списка сертификатов из xml-буфера. ";
        QTest::newRow("reply to another request")
            << CryptoServiceReply::frame(0x62, "<x/>") << "НЕ удалось получить пакет от CryptoServise";
    }

    void certificateListFailures()
    {
        QFETCH(CryptoServiceReply, reply);
        QFETCH(QString, error);
        m_service->script(reply);
        // Starts with one entry so that the final isEmpty() check proves a failed call clears the
        // caller's list instead of leaving old certificates in it.
        TArrayCertificateInfo list { TCertificateInfo() };
        QString text;
        QVERIFY(!CSGetCertificateList(list, text, kHost, m_service->port(), 5000, 5000));
        QCOMPARE(text, error);
        QVERIFY(list.isEmpty());
    }

    void certificateListWithNothingListening()
    {
        // The port is read while the fake still runs. Stopping it afterwards gives an address
        // where nothing accepts the connection.
        const quint16 port = m_service->port();
        m_service->stop();
        TArrayCertificateInfo list;
        QString error;
        QVERIFY(!CSGetCertificateList(list, error, kHost, port, 5000, 5000));
        QCOMPARE(error, QStringLiteral("Winsock НЕ удалось установить связь с CryptoServise"));
    }

    void signStream()
    {
        m_service->script(CryptoServiceReply::document(0x62, QStringLiteral("sign"),
            certificateXml(QStringLiteral("01AB"), QStringLiteral("Иванов"))
                + QStringLiteral("<Signature>MIIBc2ln</Signature>")));
        // These 13 bytes must come back in the request as the Base64 text PGxvdCBpZD0iMSIvPg==,
        // with padding because 13 is not a multiple of three.
        QBuffer* content = buffer(this, "<lot id=\"1\"/>");
        QBuffer* signature = buffer(this);
        TCertificateInfo info;
        QString error;
        // The password ends in a character outside the Basic Multilingual Plane, which takes two
        // UTF-16 units. The request is expected to hold a single question mark for it, so
        // replacement works per character and not per unit. SigningTime is expected with an
        // unpadded month, 2024-3-15.
        QVERIFY2(CSSignStream(QStringLiteral("01AB"), QStringLiteral("Пароль😀"), kNow, *content, *signature,
                     info, error, kHost, m_service->port(), 5000, 5000),
            qPrintable(error));
        // The signature is stored as the Base64 text from the reply, not decoded. The position
        // must be back at 0 so that the caller can read the stream without seeking.
        QCOMPARE(signature->data(), QByteArray("MIIBc2ln"));
        QCOMPARE(signature->pos(), 0);
        QCOMPARE(info.SubjectCommonName, QStringLiteral("Иванов"));
        HV_COMPARE_XML(onlyRequest(0x62),
            QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
            <OperationRequest Type="sign"><CertificateId>01AB</CertificateId><Password>Пароль?</Password>
              <SigningTime>2024-3-15T10:20:30Z</SigningTime><Content>PGxvdCBpZD0iMSIvPg==</Content>
              <ReturnCertType>xml</ReturnCertType></OperationRequest>)")
                .toUtf8());
    }

    // Covers two local failures, an empty stream and a missing file, which must end before a
    // connection is made, and then one failure reported by the service. The order matters: the
    // check for zero exchanges holds only before the third call.
    void signFailuresBeforeAndAfterTheExchange()
    {
        QBuffer* empty = buffer(this);
        QBuffer* signature = buffer(this);
        TCertificateInfo info;
        QString error;
        QVERIFY(!CSSignStream(QStringLiteral("01AB"), QString(), kNow, *empty, *signature, info, error, kHost,
            m_service->port(), 5000, 5000));
        QCOMPARE(error, QStringLiteral("Ошибка при считывании потока"));

        testsupport::TempFolder folder;
        const QString missing = folder.filePath(QStringLiteral("lot.xml"));
        TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
        QVERIFY(
            !operation.SignFile(QStringLiteral("01AB"), QString(), kNow, missing, *signature, info, error));
        QCOMPARE(error, QStringLiteral("Файл ") + missing + QStringLiteral(" не найден"));
        QCOMPARE(m_service->exchanges().count(), 0); // nothing was sent

        // Here the content is good and the exchange completes, so the service's own text has to
        // reach the caller without a prefix.
        m_service->script(CryptoServiceReply::errorReport(QStringLiteral("Неверный пароль ключа")));
        QBuffer* content = buffer(this, "x");
        QVERIFY(!CSSignStream(QStringLiteral("01AB"), QStringLiteral("1"), kNow, *content, *signature, info,
            error, kHost, m_service->port(), 5000, 5000));
        QCOMPARE(error, QStringLiteral("Неверный пароль ключа"));
    }

    void signFile()
    {
        m_service->script(CryptoServiceReply::document(0x62, QStringLiteral("sign"),
            certificateXml(QStringLiteral("01AB"), QStringLiteral("Иванов"))
                + QStringLiteral("<Signature>c2ln</Signature>")));
        // The file route has to send the file's bytes just as the stream route does: the six bytes
        // of <lot/> become PGxvdC8+, with no padding.
        testsupport::TempFolder folder;
        const QString file = folder.write(QStringLiteral("lot.xml"), "<lot/>");
        QBuffer* signature = buffer(this);
        TCertificateInfo info;
        QString error;
        TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
        QVERIFY2(operation.SignFile(QStringLiteral("01AB"), QString(), kNow, file, *signature, info, error),
            qPrintable(error));
        QCOMPARE(signature->data(), QByteArray("c2ln"));
        QVERIFY(onlyRequest(0x62).contains("<Content>PGxvdC8+</Content>"));
    }

    // The call succeeds even though the reply says the signature is invalid. Its return value
    // covers the exchange and the parsing; the verdict is in the TVerifyInfo flags, so callers
    // must check both.
    void verifySignature()
    {
        m_service->script(CryptoServiceReply::document(0x63, QStringLiteral("verify"),
            certificateXml(QStringLiteral("01AB"), QStringLiteral("Иванов"))
                + QStringLiteral(
                    "<CertificateValid>yes</CertificateValid><SignatureValid>no</SignatureValid>"
                    "<SignatureValidDescription>Подпись не соответствует данным</SignatureValidDescription>"
                    "<SigningTime>2024-03-15T10:20:30Z</SigningTime>")));
        QBuffer* content = buffer(this, "<lot/>");
        QBuffer* signature = buffer(this, "MIIBc2ln");
        TVerifyInfo verify;
        TCertificateInfo info;
        QString error;
        QVERIFY2(CSVerifySignature(
                     *content, *signature, verify, info, error, kHost, m_service->port(), 5000, 5000),
            qPrintable(error));
        QVERIFY(verify.CertificateValid);
        QVERIFY(!verify.SignatureValid);
        QCOMPARE(verify.SignatureValidDescription, QStringLiteral("Подпись не соответствует данным"));
        // The Z suffix in the reply makes this a UTC moment, so the expected value names Qt::UTC
        // and does not depend on the machine's time zone.
        QCOMPARE(verify.SigningDate, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30), Qt::UTC));
        QCOMPARE(info.IDCertificate, QStringLiteral("01AB"));
        HV_COMPARE_XML(onlyRequest(0x63), QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
            <OperationRequest Type="verify"><Content>PGxvdC8+</Content><Signature>MIIBc2ln</Signature>
              <ReturnCertType>xml</ReturnCertType></OperationRequest>)"));
    }

    // The last argument is the receive time-out, 200 ms here. The request is delivered but nothing
    // comes back, so the text must be the receive failure and not the connection failure.
    void silentServiceFailsVerificationAtTheReceiveTimeout()
    {
        m_service->script(CryptoServiceReply::silence());
        QBuffer* content = buffer(this, "<lot/>");
        QBuffer* signature = buffer(this, "MIIB");
        TVerifyInfo verify;
        TCertificateInfo info;
        QString error;
        QVERIFY(!CSVerifySignature(
            *content, *signature, verify, info, error, kHost, m_service->port(), 5000, 200));
        QCOMPARE(error, QStringLiteral("НЕ удалось получить пакет от CryptoServise"));
    }

    void envelopSubscriber()
    {
        // The scripted reply puts line breaks around the Base64 text, so the decoder has to
        // tolerate surrounding whitespace.
        const QByteArray soap = "<soap:Envelope>конверт</soap:Envelope>";
        m_service->script(CryptoServiceReply::document(0x64, QStringLiteral("envelopSubscriber"),
            QStringLiteral("<SOAP Encoding=\"Base64\">\n") + QString::fromLatin1(soap.toBase64())
                + QStringLiteral("\n</SOAP>")));
        QBuffer* subscriber = buffer(this, "subscriber");
        QBuffer* result = buffer(this, "head:");
        // A new buffer opens at position 0, so this moves past the five bytes of "head:". The
        // decoded envelope must be written from the current position, leaving the prefix intact
        // and the position at the end. CSSignStream differs: it leaves its output at the start.
        result->seek(5);
        QString error;
        TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
        QVERIFY2(operation.EnvelopSubscriberStream(
                     QStringLiteral("01AB"), QStringLiteral("п"), kNow, *subscriber, *result, error),
            qPrintable(error));
        QCOMPARE(result->data(), QByteArray("head:") + soap);
        QCOMPARE(result->pos(), result->size());
        HV_COMPARE_XML(onlyRequest(0x64),
            QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
            <OperationRequest Type="envelopSubscriber"><CertificateId>01AB</CertificateId><Password>п</Password>
              <SigningTime>2024-3-15T10:20:30Z</SigningTime><Subscriber Encoding="Base64">c3Vic2NyaWJlcg==</Subscriber>
            </OperationRequest>)")
                .toUtf8());
    }

    void envelopSubscriberFailures()
    {
        QBuffer* empty = buffer(this);
        QBuffer* result = buffer(this);
        QString error;
        {
            // The empty subscriber stream must be caught before connecting, which the zero
            // exchange count below confirms.
            TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
            QVERIFY(!operation.EnvelopSubscriberStream(
                QStringLiteral("01AB"), QString(), kNow, *empty, *result, error));
            QCOMPARE(error, QStringLiteral("Ошибка при считывании потока"));
        }
        QCOMPARE(m_service->exchanges().count(), 0);

        // A well-formed reply with text that is not Base64 fails only at decoding. Just the start
        // of the message is compared, and the result must stay empty, so no partly decoded bytes
        // are written.
        m_service->script(CryptoServiceReply::document(0x64, QStringLiteral("envelopSubscriber"),
            QStringLiteral("<SOAP Encoding=\"Base64\">не base64</SOAP>")));
        testsupport::TempFolder folder;
        const QString file = folder.write(QStringLiteral("subscriber.bin"), "s");
        TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
        QVERIFY(
            !operation.EnvelopSubscriberFile(QStringLiteral("01AB"), QString(), kNow, file, *result, error));
        QVERIFY2(error.startsWith(QStringLiteral("Тип ошибки EDecodingError: ")), qPrintable(error));
        QCOMPARE(result->size(), 0);
    }

    void createIapWithOneKey()
    {
        // The two control bytes show that the payload is restored as binary data and not treated
        // as text.
        const QByteArray iap = "IAP bytes \x01\x02";
        m_service->script(CryptoServiceReply::document(0x65, QStringLiteral("createIAP"),
            QStringLiteral("<IAP Encoding=\"Base64\">") + QString::fromLatin1(iap.toBase64())
                + QStringLiteral("</IAP><PublicKey>PUB</PublicKey><CrptPublicKey>CRPT</CrptPublicKey>")));
        QBuffer* soap = buffer(this, "<soap/>");
        QBuffer* result = buffer(this);
        // Both keys start out stale. PublicKey must fill the signing key and also clear the
        // encryption key, even though the reply has a CrptPublicKey element: that element is
        // ignored when PublicKey is present.
        QString signKey = QStringLiteral("stale"), cryptKey = QStringLiteral("stale"), error;
        QVERIFY2(CSCreateIAPFromStream(
                     *soap, *result, signKey, cryptKey, error, kHost, m_service->port(), 5000, 5000),
            qPrintable(error));
        QCOMPARE(result->data(), iap);
        QCOMPARE(signKey, QStringLiteral("PUB"));
        QCOMPARE(cryptKey, QString());
        HV_COMPARE_XML(onlyRequest(0x65), QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>
            <OperationRequest Type="createIAP"><SOAP Encoding="Base64">PHNvYXAvPg==</SOAP></OperationRequest>)"));
    }

    // Without a PublicKey element, the signing and encryption keys come from their own elements.
    // Compare createIapWithOneKey(), where PublicKey takes precedence.
    void createIapFromFileWithBothKeys()
    {
        m_service->script(CryptoServiceReply::document(0x65, QStringLiteral("createIAP"),
            QStringLiteral("<IAP Encoding=\"Base64\">SUFQ</IAP><SignPublicKey>S</SignPublicKey>"
                           "<CrptPublicKey>C</CrptPublicKey>")));
        testsupport::TempFolder folder;
        const QString file = folder.write(QStringLiteral("request.xml"), "<soap/>");
        QBuffer* result = buffer(this);
        QString signKey, cryptKey, error;
        TCryptoOperation operation(kHost, m_service->port(), 5000, 5000);
        QVERIFY2(operation.CreateIAPFromFile(file, *result, signKey, cryptKey, error), qPrintable(error));
        QCOMPARE(result->data(), QByteArray("IAP"));
        QCOMPARE(signKey, QStringLiteral("S"));
        QCOMPARE(cryptKey, QStringLiteral("C"));
    }

    void createIapFailure()
    {
        // The IAP content is valid Base64, so the absent keys are the sole cause of failure. The
        // empty result shows that the keys are extracted before anything is written out.
        m_service->script(CryptoServiceReply::document(
            0x65, QStringLiteral("createIAP"), QStringLiteral("<IAP Encoding=\"Base64\">SUFQ</IAP>")));
        QBuffer* soap = buffer(this, "<soap/>");
        QBuffer* result = buffer(this);
        QString signKey, cryptKey, error;
        QVERIFY(!CSCreateIAPFromStream(
            *soap, *result, signKey, cryptKey, error, kHost, m_service->port(), 5000, 5000));
        QCOMPARE(error, QStringLiteral("НЕ удалось извлечь SignPublicKey из ответа CryptoService "));
        QCOMPARE(result->size(), 0); // nothing decoded after a failed reply
    }
};

// The test class is defined in a .cpp file, so its generated moc code has to be included after the
// class.
HV_TEST_MAIN(TestCryptoServiceOperations)
#include "tst_cryptoserviceoperations.moc"
