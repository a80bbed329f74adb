/*
 * Pins the exact bytes TRequestsCreatorForCS builds for the requests sent to the crypto service. A
 * test fills a fresh creator through one of its CreateBuf methods, then documentOf checks the
 * binary frame and hands back the XML inside it. That XML is mostly compared whole, so element
 * order, spacing and date format are all part of what is tested. Expected texts with Cyrillic
 * letters are turned into UTF-8 first, because that is how the document is encoded.
 */
#include "support/TestMain.h"

#include "components/cryptoservice/pkxRequestsCreator.h"

#include <QtEndian>

using namespace cryptoservice;

namespace {

// The line break stands in an ordinary literal of its own, since a raw string would keep the
// backslash and the n as two characters.
const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="utf-8"?>)"
                                "\n";
// Month, day, hour, minute and second are all below ten, so the expected 2013-5-7T9:3:5Z shows
// that the fields are written without leading zeros.
const QDateTime kNow(QDate(2013, 5, 7), QTime(9, 3, 5));

// Checks the frame around the document and returns the document.
QByteArray documentOf(const TRequestsCreatorForCS& creator, quint8 type)
{
    const QByteArray frame = creator.BufferForPackage();
    // This must come first, as the checks below read bytes 0 to 4. Problems are returned as text
    // because the Qt Test macros cannot be used in a function that returns a value; the caller's
    // comparison then fails and shows the text.
    if (frame.size() < 5 || creator.SizeBufferForPackage() != frame.size())
        return "bad frame size";
    if (quint8(frame[0]) != type)
        return "bad frame type";
    // The frame is one type byte, four length bytes with the lowest first, then the document. A
    // document of 300 bytes has the length bytes 2C 01 00 00.
    const QByteArray document = frame.mid(5);
    if (qFromLittleEndian<quint32>(frame.constData() + 1) != quint32(document.size()))
        return "length field differs from the document";
    return document;
}

} // namespace

class TestRequestDocuments : public QObject {
    Q_OBJECT
private slots:
    void certificateListsDifferOnlyInTheMask_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("mask");
        QTest::newRow("for signing") << 0 << QByteArray("0x80");
        QTest::newRow("all") << 1 << QByteArray("0xFF");
        QTest::newRow("for encryption") << 2 << QByteArray("0x08");
    }

    void certificateListsDifferOnlyInTheMask()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, mask);
        TRequestsCreatorForCS creator;
        switch (kind) {
        case 0: creator.CreateBufForSignCertificateList(); break;
        case 1: creator.CreateBufForAllCertificateList(); break;
        default: creator.CreateBufForCryptCertificateList(); break;
        }
        // All three lists share frame type 0x61 and the same operation name, so the mask is the
        // one thing that tells the service which certificates are wanted.
        QCOMPARE(documentOf(creator, 0x61),
            kDeclaration + R"(<OperationRequest Type="privateKeysEnumeration"><KeyUsageMask>)" + mask
                + "</KeyUsageMask><Restrictions>valid</Restrictions><ReturnCertType>xml</ReturnCertType>"
                  "</OperationRequest>");
    }

    void signRequest()
    {
        TRequestsCreatorForCS creator;
        QVERIFY(creator.CreateBufForSignString(
            QStringLiteral("A1:B2"), QStringLiteral("секрет"), kNow, QStringLiteral("PGxvdC8+")));
        QCOMPARE(documentOf(creator, 0x62),
            kDeclaration
                + QStringLiteral("<OperationRequest Type=\"sign\"><CertificateId>A1:B2</CertificateId>"
                                 "<Password>секрет</Password><SigningTime>2013-5-7T9:3:5Z</SigningTime>"
                                 "<Content>PGxvdC8+</Content><ReturnCertType>xml</ReturnCertType>"
                                 "</OperationRequest>")
                      .toUtf8());
    }

    void passwordTravelsAsTheCodePageGaveIt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("inDocument");
        QTest::newRow("empty") << QString() << "<Password></Password>";
        QTest::newRow("Cyrillic and the euro sign are in the page")
            << QStringLiteral("Пароль€1") << QStringLiteral("<Password>Пароль€1</Password>");
        QTest::newRow("what the page lacks becomes ?")
            << QStringLiteral("ключ😀ǅ") << QStringLiteral("<Password>ключ?") + QStringLiteral("?</Password>");
        QTest::newRow("markup is escaped") << QStringLiteral("a<b&c") << "<Password>a&lt;b&amp;c</Password>";
        // A lone > stays as it is, while the one that closes ]]> is escaped. The carriage return
        // needs an escape because an XML parser turns a raw one into a line feed; the tab can stay
        // raw.
        QTest::newRow("the end of a section and a carriage return are escaped")
            << QStringLiteral("a>b]]>c\rd\te") << "<Password>a>b]]&gt;c&#xd;d\te</Password>";
    }

    void passwordTravelsAsTheCodePageGaveIt()
    {
        QFETCH(QString, password);
        QFETCH(QString, inDocument);
        TRequestsCreatorForCS sign;
        QVERIFY(sign.CreateBufForSignString(QStringLiteral("id"), password, kNow, QStringLiteral("AA==")));
        QVERIFY2(documentOf(sign, 0x62).contains(inDocument.toUtf8()), documentOf(sign, 0x62).constData());

        // The envelope request carries a password too, so the same rows must hold for both
        // operations.
        TRequestsCreatorForCS envelope;
        QVERIFY(envelope.CreateBufForEnvelopSubscriberString(
            QStringLiteral("id"), password, kNow, QStringLiteral("AA==")));
        QVERIFY(documentOf(envelope, 0x64).contains(inDocument.toUtf8()));
    }

    void verifyRequest()
    {
        QBuffer signature;
        signature.setData(QByteArray("MIIB\xC0\xC1")); // 8-bit text: "MIIBАБ" in the code page
        signature.open(QIODevice::ReadWrite);
        signature.seek(4); // read from the start whatever the position
        TRequestsCreatorForCS creator;
        QVERIFY(creator.CreateBufForVerifySignature(QStringLiteral("PGxvdC8+"), signature));
        QCOMPARE(documentOf(creator, 0x63),
            kDeclaration
                + QStringLiteral("<OperationRequest Type=\"verify\"><Content>PGxvdC8+</Content>"
                                 "<Signature>MIIBАБ</Signature><ReturnCertType>xml</ReturnCertType>"
                                 "</OperationRequest>")
                      .toUtf8());

        // A buffer with no data that was never opened is still accepted, and the element is
        // written empty rather than left out.
        QBuffer empty;
        TRequestsCreatorForCS withEmpty;
        QVERIFY(withEmpty.CreateBufForVerifySignature(QStringLiteral("AA=="), empty));
        QVERIFY(documentOf(withEmpty, 0x63).contains("<Signature></Signature>"));
    }

    void envelopeAndIapRequests()
    {
        TRequestsCreatorForCS envelope;
        QVERIFY(envelope.CreateBufForEnvelopSubscriberString(
            QStringLiteral("A1"), QStringLiteral("p"), kNow, QStringLiteral("c3Vi")));
        // Unlike the sign request, this one has no ReturnCertType, and its payload states its
        // encoding in an attribute.
        QCOMPARE(documentOf(envelope, 0x64),
            kDeclaration
                + R"(<OperationRequest Type="envelopSubscriber"><CertificateId>A1</CertificateId>)"
                  R"(<Password>p</Password><SigningTime>2013-5-7T9:3:5Z</SigningTime>)"
                  R"(<Subscriber Encoding="Base64">c3Vi</Subscriber></OperationRequest>)");

        TRequestsCreatorForCS iap;
        QVERIFY(iap.CreateBufForCreateIapString(QStringLiteral("PHNvYXAvPg==")));
        QCOMPARE(documentOf(iap, 0x65),
            kDeclaration
                + R"(<OperationRequest Type="createIAP"><SOAP Encoding="Base64">PHNvYXAvPg==</SOAP>)"
                  R"(</OperationRequest>)");
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file; without it
// the class's meta-object code would be missing at link time.
HV_TEST_MAIN(TestRequestDocuments)
#include "tst_requestdocuments.moc"
