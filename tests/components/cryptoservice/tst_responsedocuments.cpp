/*
 * Feeds hand-built XML replies to TResponseManager and checks the values it extracts and the exact
 * Russian error texts it reports. The helpers at the top nest into each other: certificate gives
 * one record, list wraps records with a count, and reply adds the root element and the
 * declaration. The early tests cover what the operations have in common, namely root checks,
 * malformed input, nesting depth and the length argument. The later ones take the operations one
 * by one, including which outputs are already filled when a later step fails.
 */
#include "support/TestMain.h"

#include "components/cryptoservice/pkxResponseManager.h"

#include <QElapsedTimer>

using namespace cryptoservice;

namespace {

const QString kDeclaration = QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>)");

// Both arguments go in without escaping, so callers can pass markup as children but must keep it
// well formed themselves.
QByteArray reply(const QString& type, const QString& children)
{
    return (kDeclaration + QStringLiteral("\n<OperationResponse Type=\"") + type + QStringLiteral("\">")
        + children + QStringLiteral("</OperationResponse>"))
        .toUtf8();
}

QString certificate(const QString& id, const QString& validFrom = QStringLiteral("2024-01-15"))
{
    return QStringLiteral("<Certificate><CertificateValidity><NotBefore>") + validFrom
        + QStringLiteral("</NotBefore></CertificateValidity><Extensions><E Oid=\"2.5.29.14\">") + id
        + QStringLiteral("</E></Extensions></Certificate>");
}

// The amount is text, not a number, so that rows can also pass a negative count or a word.
QByteArray list(const QString& amount, const QString& children)
{
    return reply(QStringLiteral("privateKeysEnumeration"),
        QStringLiteral("<Certificates ValidAmount=\"") + amount + QStringLiteral("\">") + children
            + QStringLiteral("</Certificates>"));
}

// Runs the certificate-list reading; returns the error text, or the ids read joined by ",".
QString readList(const QByteArray& body)
{
    TArrayCertificateInfo certificates;
    certificates.append(TCertificateInfo()); // emptied at entry
    QString error;
    // The whole outcome is folded into one string so that a row needs one expected value. The
    // "ok:" prefix keeps a successful empty list apart from a failure with an empty error text.
    if (!TResponseManager().XmlBufWithCertificatesToCertificateList(
            body, qint32(body.size()), certificates, error))
        return certificates.isEmpty() ? error : QStringLiteral("list not emptied on failure");
    QStringList ids;
    for (const TCertificateInfo& info : certificates)
        ids << info.IDCertificate;
    return QStringLiteral("ok:") + ids.join(QLatin1Char(','));
}

} // namespace

class TestResponseDocuments : public QObject {
    Q_OBJECT
private slots:
    void rootChecks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The line breaks and the tab around the message are part of the reply, but the expected
        // text has none, so the reader has to trim it.
        QTest::newRow("error report") << reply(
            QStringLiteral("errorReport"), QStringLiteral("<Error>\n\tНеверный пароль ключа\n</Error>"))
                                      << "Неверный пароль ключа";
        QTest::newRow("error report without a child") << reply(QStringLiteral("errorReport"), QString())
                                                      << "НЕ удалось прочесть ошибку от CryptoService";
        QTest::newRow("no declaration") << QByteArray(R"(<OperationResponse Type="x"/>)")
                                        << "НЕ удалось получить корневой элемент из xml: ";
        // The root is expected directly after the declaration. A comment in between is taken for
        // the root and fails the name check, even though the document is valid XML.
        QTest::newRow("comment after the declaration")
            << (kDeclaration + QStringLiteral(R"(<!-- c --><OperationResponse Type="x"/>)")).toUtf8()
            << "НЕ удалось найти тэг: OperationResponse";
        QTest::newRow("other root") << (kDeclaration + QStringLiteral(R"(<Response Type="x"/>)")).toUtf8()
                                    << "НЕ удалось найти тэг: OperationResponse";
        QTest::newRow("root without Type") << (kDeclaration + QStringLiteral("<OperationResponse/>")).toUtf8()
                                           << "НЕ удалось определить тип ответа от CryptoService";
        // XML attribute names are case-sensitive, so "type" counts as a missing Type and gives the
        // same error as the row above.
        QTest::newRow("Type in other letter case")
            << (kDeclaration + QStringLiteral(R"(<OperationResponse type="x"/>)")).toUtf8()
            << "НЕ удалось определить тип ответа от CryptoService";
    }

    void rootChecks()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // The old text must be replaced by the error, not kept or added to.
        QString text = QStringLiteral("stale");
        QBuffer stream;
        QVERIFY(!TResponseManager().GetSoapFromXmlBuff(body, qint32(body.size()), stream, text));
        QCOMPARE(text, error);
        // The list operation has to report the same root errors, word for word, as the SOAP
        // operation above.
        QCOMPARE(readList(body), error);
    }

    void malformedBodiesGiveTheOperationsText()
    {
        // A root that is never closed, bytes that are not XML, and an empty body with length 0.
        const QByteArray bodies[] = { QByteArray("<?xml version=\"1.0\"?><OperationResponse Type=\"x\">"),
            QByteArray("\xFF\xFE garbage"), QByteArray() };
        for (const QByteArray& body : bodies) {
            QString error;
            QBuffer stream;
            TCertificateInfo info;
            TVerifyInfo verify;
            QString signKey, cryptKey;
            // A body that cannot be parsed gives the text of the operation that was asked for,
            // with no parser details. The list text ends in a full stop and a space, which the
            // comparison includes.
            QCOMPARE(
                readList(body), QStringLiteral("Ошибка при получении списка сертификатов из xml-буфера. "));
            QVERIFY(!TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(
                body, qint32(body.size()), stream, info, error));
            QCOMPARE(error,
                QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"));
            // Verification shares its text with the signature operation, so the two cannot be told
            // apart by the message.
            QVERIFY(!TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(
                body, qint32(body.size()), verify, info, error));
            QCOMPARE(error,
                QStringLiteral("Ошибка при получении подписи и информации о сертификате из xml-буфера"));
            QVERIFY(!TResponseManager().GetSoapFromXmlBuff(body, qint32(body.size()), stream, error));
            QCOMPARE(error, QStringLiteral("Ошибка при получении Soap из xml-буфера"));
            QVERIFY(!TResponseManager().GetIapFromXmlBuff(
                body, qint32(body.size()), stream, signKey, cryptKey, error));
            QCOMPARE(error, QStringLiteral("Ошибка при получении Iap из xml-буфера"));
        }
    }

    void deeplyNestedReplyIsRefusedQuickly()
    {
        // Within the frame bound, but a DOM tree this deep would take minutes to build.
        const int depth = 200000;
        // Each level takes three characters to open and four to close, so 200000 levels come to
        // about 1.4 million bytes.
        const QByteArray body = reply(QStringLiteral("x"),
            QStringLiteral("<a>").repeated(depth) + QStringLiteral("</a>").repeated(depth));
        QElapsedTimer clock;
        clock.start();
        QBuffer stream;
        QString error;
        QVERIFY(!TResponseManager().GetSoapFromXmlBuff(body, qint32(body.size()), stream, error));
        QCOMPARE(error, QStringLiteral("Ошибка при получении Soap из xml-буфера"));
        // The limit only has to separate a refusal made before the tree is built from one made
        // after it, so it is generous enough for slow machines.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

        // Sixty levels must still pass, and the SOAP element after them must be found. A depth
        // limit that is set too low breaks ordinary replies here.
        const QByteArray shallow = reply(QStringLiteral("x"),
            QStringLiteral("<a>").repeated(60) + QStringLiteral("</a>").repeated(60)
                + QStringLiteral("<SOAP Encoding=\"Base64\">AA==</SOAP>"));
        QVERIFY(TResponseManager().GetSoapFromXmlBuff(shallow, qint32(shallow.size()), stream, error));
    }

    void onlyTheGivenLengthIsRead()
    {
        const QByteArray body
            = reply(QStringLiteral("x"), QStringLiteral("<SOAP Encoding=\"Base64\">AA==</SOAP>"));
        QBuffer stream;
        QString error;
        // The bytes after the given length would make the document malformed, so success shows
        // that they are not parsed.
        QVERIFY(TResponseManager().GetSoapFromXmlBuff(
            body + "trailing garbage", qint32(body.size()), stream, error));
        // One byte less cuts off the final ">" of the root's closing tag, which makes the document
        // malformed.
        QVERIFY(!TResponseManager().GetSoapFromXmlBuff(body, qint32(body.size()) - 1, stream, error));
        // A negative length has to fail like any unreadable body; it must not be taken to mean the
        // whole array.
        QVERIFY(!TResponseManager().GetSoapFromXmlBuff(body, -5, stream, error));
    }

    void certificateList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        const QString two = certificate(QStringLiteral("A")) + certificate(QStringLiteral("B"));
        // The count decides even when records are present: with "0" neither A nor B is read.
        QTest::newRow("none") << list(QStringLiteral("0"), two) << "ok:";
        // The list ends at whichever is reached first, the count or the last child. Here 5 is
        // announced and two exist, so two are read without an error.
        QTest::newRow("count above the children") << list(QStringLiteral("5"), two) << "ok:A,B";
        QTest::newRow("count below the children") << list(QStringLiteral("1"), two) << "ok:A";
        // If the first Note used up one of the two places, B would be lost and the result would be
        // "ok:A".
        QTest::newRow("other elements are skipped, not counted") << list(QStringLiteral("2"),
            QStringLiteral("<Note/>") + certificate(QStringLiteral("A")) + QStringLiteral("<Note/>")
                + certificate(QStringLiteral("B"))) << "ok:A,B";
        // The count is the largest signed 32-bit value, so reserving space for it up front would
        // ask for a huge block; reading has to stop when the children run out.
        QTest::newRow("huge count allocates nothing") << list(QStringLiteral("2147483647"), two) << "ok:A,B";
        QTest::newRow("no list element")
            << reply(QStringLiteral("x"), QString()) << "НЕ удалось найти тэг: Certificates";
        QTest::newRow("no count") << reply(QStringLiteral("x"), QStringLiteral("<Certificates/>"))
                                  << "НЕ удалось найти aтрибут: ValidAmountв тэге: Certificates";
        QTest::newRow("count not a number")
            << list(QStringLiteral("два"), two) << "Ошибка при получении списка сертификатов из xml-буфера. ";
        // A negative count is an error rather than an empty list, and it gets the same text as a
        // count that is not a number.
        QTest::newRow("negative count")
            << list(QStringLiteral("-1"), two) << "Ошибка при получении списка сертификатов из xml-буфера. ";
        // One unreadable record fails the whole list. The first record was fine, yet it is not
        // handed back, since readList also checks that the list is empty after a failure.
        QTest::newRow("bad date in the second record") << list(QStringLiteral("2"),
            certificate(QStringLiteral("A")) + certificate(QStringLiteral("B"), QStringLiteral("15.01.2024")))
                                                       << "Ошибка при заполнении списка сертификатов";
    }

    void certificateList()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QCOMPARE(readList(body), result);
    }

    void signature()
    {
        const QByteArray body = reply(QStringLiteral("sign"),
            certificate(QStringLiteral("A1")) + QStringLiteral("<Signature>MIIBsig==</Signature>"));
        QBuffer signature;
        // The buffer is open with its position between X and Y, so the test can tell where writing
        // starts and where the position is left afterwards.
        signature.setData("XY");
        signature.open(QIODevice::ReadWrite);
        signature.seek(1);
        TCertificateInfo info;
        QString error;
        QVERIFY(TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(
            body, qint32(body.size()), signature, info, error));
        // Writing begins at the current position: X stays, Y is overwritten by the first M, and
        // the rest follows. The position then returns to 0 so that the caller can read at once.
        QCOMPARE(signature.data(), QByteArray("XMIIBsig=="));
        QCOMPARE(signature.pos(), 0);
        QCOMPARE(info.IDCertificate, QStringLiteral("A1"));

        // The signature is present here, yet the error names the certificate, which shows that the
        // certificate is looked for first.
        const QByteArray noCertificate
            = reply(QStringLiteral("sign"), QStringLiteral("<Signature>x</Signature>"));
        QVERIFY(!TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(
            noCertificate, qint32(noCertificate.size()), signature, info, error));
        QCOMPARE(error, QStringLiteral("НЕ удалось найти тэг: Certificate"));

        const QByteArray noSignature = reply(QStringLiteral("sign"), certificate(QStringLiteral("A2")));
        QVERIFY(!TResponseManager().GetSignatureAndCertificateInfoFromXmlBuff(
            noSignature, qint32(noSignature.size()), signature, info, error));
        QCOMPARE(error, QStringLiteral("НЕ удалось извлечь подпись из ответа CryptoService "));
        QCOMPARE(info.IDCertificate, QStringLiteral("A2")); // what was filled stays
    }

    // The four verdict columns are compared after failures too, so a row also states what a failed
    // call leaves in the result.
    void verification_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("certificateValid");
        QTest::addColumn<QString>("certificateReason");
        QTest::addColumn<bool>("signatureValid");
        QTest::addColumn<QString>("signatureReason");
        const QString cert = certificate(QStringLiteral("A1"));
        // A description is dropped when its verdict is positive: "ignored" must not appear in the
        // result.
        QTest::newRow("both valid") << cert
                + QStringLiteral("<CertificateValid>yes</CertificateValid>"
                                 "<CertificateValidDescription>ignored</CertificateValidDescription>"
                                 "<SignatureValid>yes</SignatureValid>")
                                    << "" << true << "" << true << "";
        QTest::newRow("only exactly no is invalid") << cert
                + QStringLiteral("<CertificateValid>No</CertificateValid><SignatureValid>no</SignatureValid>"
                                 "<SignatureValidDescription>Подпись не верна</SignatureValidDescription>")
                                                    << "" << true << "" << false << "Подпись не верна";
        // The missing certificate verdict ends the reading, so the signature stays false although
        // the reply says yes for it.
        QTest::newRow("certificate verdict missing")
            << cert + QStringLiteral("<SignatureValid>yes</SignatureValid>")
            << "НЕ удалось извлечь валидность сертификата из ответа CryptoService " << false << "" << false
            << "";
        // The certificate verdict and its reason are stored before the signature verdict is looked
        // for, so they survive the failure.
        QTest::newRow("signature verdict missing, certificate verdict kept")
            << cert
                + QStringLiteral("<CertificateValid>no</CertificateValid>"
                                 "<CertificateValidDescription>Отозван</CertificateValidDescription>")
            << "НЕ удалось извлечь валидность подписи из ответа CryptoService " << false << "Отозван" << false
            << "";
        // Without a certificate the verdicts are not reached, so the "yes" in the reply has no
        // effect.
        QTest::newRow("no certificate") << QStringLiteral("<CertificateValid>yes</CertificateValid>")
                                        << "НЕ удалось найти тэг: Certificate" << false << "" << false << "";
    }

    void verification()
    {
        QFETCH(QString, children);
        QFETCH(QString, error);
        QFETCH(bool, certificateValid);
        QFETCH(QString, certificateReason);
        QFETCH(bool, signatureValid);
        QFETCH(QString, signatureReason);
        // The signing time is added to the children of every row, so none of the expected errors
        // can come from its absence.
        const QByteArray body = reply(QStringLiteral("verify"),
            children + QStringLiteral("<SigningTime>2024-03-15T10:20:30Z</SigningTime>"));
        TVerifyInfo verify;
        TCertificateInfo info;
        QString text;
        QCOMPARE(TResponseManager().GetVerifyInfoAndCertificateInfoFromXmlBuff(
                     body, qint32(body.size()), verify, info, text),
            error.isEmpty());
        QCOMPARE(text, error);
        QCOMPARE(verify.CertificateValid, certificateValid);
        QCOMPARE(verify.CertificateValidDescription, certificateReason);
        QCOMPARE(verify.SignatureValid, signatureValid);
        QCOMPARE(verify.SignatureValidDescription, signatureReason);
        // The time is checked on success only. The trailing Z has to give a UTC time; a local one
        // would differ on machines in other time zones.
        if (error.isEmpty())
            QCOMPARE(verify.SigningDate, QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30), Qt::UTC));
    }

    // Each row goes to both the SOAP and the IAP reader, so its children hold both elements or
    // neither.
    void soapAndIapPayloads_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("soapError");
        QTest::addColumn<QString>("iapError");
        // The public key is there for the IAP reader, which fails without a signing key even when
        // the payload is fine.
        QTest::newRow("present") << QStringLiteral(
            "<SOAP Encoding=\"Base64\">PHM+</SOAP><IAP Encoding=\"Base64\">"
            "PHM+</IAP><PublicKey>K</PublicKey>")
                                 << ""
                                 << "";
        QTest::newRow("missing") << QString() << "НЕ удалось извлечь soap из ответа CryptoService "
                                 << "НЕ удалось извлечь iap из ответа CryptoService ";
        // The encoding name must match "Base64" letter for letter. The row has no public key
        // either, so the IAP error also shows that the encoding is checked before the keys.
        QTest::newRow("encoding in other case")
            << QStringLiteral("<SOAP Encoding=\"base64\">PHM+</SOAP><IAP Encoding=\"BASE64\">PHM+</IAP>")
            << "НЕизвестная кодировка контента"
            << "НЕизвестная кодировка контента";
        QTest::newRow("no encoding") << QStringLiteral("<SOAP>PHM+</SOAP><IAP>PHM+</IAP>")
                                     << "НЕизвестная кодировка контента"
                                     << "НЕизвестная кодировка контента";
        // An element without text counts as missing, whether it is written as one tag or as a
        // pair.
        QTest::newRow("empty") << QStringLiteral("<SOAP Encoding=\"Base64\"/><IAP Encoding=\"Base64\"></IAP>")
                               << "НЕ удалось извлечь soap из ответа CryptoService "
                               << "НЕ удалось извлечь iap из ответа CryptoService ";
    }

    void soapAndIapPayloads()
    {
        QFETCH(QString, children);
        QFETCH(QString, soapError);
        QFETCH(QString, iapError);
        const QByteArray body = reply(QStringLiteral("x"), children);
        QBuffer soap, iap;
        QString error, signKey, cryptKey;
        QCOMPARE(TResponseManager().GetSoapFromXmlBuff(body, qint32(body.size()), soap, error),
            soapError.isEmpty());
        QCOMPARE(error, soapError);
        QCOMPARE(
            TResponseManager().GetIapFromXmlBuff(body, qint32(body.size()), iap, signKey, cryptKey, error),
            iapError.isEmpty());
        QCOMPARE(error, iapError);
        // Testing the SOAP error alone is enough, because in these rows both errors are empty or
        // neither is.
        if (soapError.isEmpty()) {
            QCOMPARE(soap.data(), QByteArray("PHM+")); // still Base64
            QCOMPARE(soap.pos(), 0);
            QCOMPARE(iap.data(), QByteArray("PHM+"));
        }
    }

    void iapPublicKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("signKey");
        QTest::addColumn<QString>("cryptKey");
        QTest::addColumn<QString>("error");
        // PublicKey takes precedence: with P present, both S and C are ignored, and the encryption
        // key comes back empty.
        QTest::newRow("PublicKey wins, encryption key stays empty")
            << "<PublicKey>P</PublicKey><SignPublicKey>S</SignPublicKey><CrptPublicKey>C</CrptPublicKey>"
            << "P"
            << ""
            << "";
        QTest::newRow("sign and encryption keys")
            << "<SignPublicKey>S</SignPublicKey><CrptPublicKey>C</CrptPublicKey>"
            << "S"
            << "C"
            << "";
        // The encryption key is in the reply but is not handed back, since the missing signing key
        // ends the reading first.
        QTest::newRow("no signing key") << "<CrptPublicKey>C</CrptPublicKey>"
                                        << ""
                                        << ""
                                        << "НЕ удалось извлечь SignPublicKey из ответа CryptoService ";
    }

    void iapPublicKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, signKey);
        QFETCH(QString, cryptKey);
        QFETCH(QString, error);
        const QByteArray body = reply(
            QStringLiteral("createIAP"), QStringLiteral("<IAP Encoding=\"Base64\">SUFQ</IAP>") + keys);
        QBuffer iap;
        // Both keys start with old text, so a key that the reply lacks has to be cleared, on
        // failure as well as on success.
        QString sign = QStringLiteral("stale"), crypt = QStringLiteral("stale"), text;
        QCOMPARE(TResponseManager().GetIapFromXmlBuff(body, qint32(body.size()), iap, sign, crypt, text),
            error.isEmpty());
        QCOMPARE(text, error);
        QCOMPARE(sign, signKey);
        QCOMPARE(crypt, cryptKey);
        QCOMPARE(iap.data(), QByteArray("SUFQ")); // written before the keys are looked at
    }
};

HV_TEST_MAIN(TestResponseDocuments)
#include "tst_responsedocuments.moc"
