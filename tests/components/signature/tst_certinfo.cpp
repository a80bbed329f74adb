#include "support/TestMain.h"

#include "components/signature/CertInfoFill.h"
#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/DelphiDateTime.h"
#include "platform/crypto/ECryptoError.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

#include <QCryptographicHash>
#include <QProcess>

using namespace signature;
using platform::crypto::Certificate;
using testsupport::CertificateSpec;
using testsupport::TestCa;
using testsupport::TestCertificate;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// What `openssl x509` shows of a certificate, one option at a time.
QString opensslShows(const TestCertificate& certificate, const QStringList& options)
{
    testsupport::TempFolder temp;
    const QString path = temp.write(QStringLiteral("c.der"), certificate.der());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
        QStringList { QStringLiteral("x509"), QStringLiteral("-inform"), QStringLiteral("DER"),
            QStringLiteral("-in"), path, QStringLiteral("-noout") }
            + options);
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return QStringLiteral("openssl failed: ") + QString::fromUtf8(openssl.readAllStandardError());
    return QString::fromUtf8(openssl.readAllStandardOutput());
}

// "name=" lines of a multi-line name as openssl writes it, indentation removed.
QString opensslNameLines(const QString& shown)
{
    QStringList lines;
    for (const QString& line : shown.split(QLatin1Char('\n')).mid(1))
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    return lines.join(kCrLf) + kCrLf;
}

QDateTime opensslDate(const QString& shown)
{
    const QString text = shown.section(QLatin1Char('='), 1).simplified().remove(QStringLiteral(" GMT"));
    QDateTime date = QLocale::c().toDateTime(text, QStringLiteral("MMM d HH:mm:ss yyyy"));
    date.setTimeSpec(Qt::UTC);
    return date;
}

TCertInfo filled(const TestCertificate& certificate)
{
    TCertInfo record;
    FillCertInfo(Certificate::decode(certificate.der()), record);
    return record;
}

} // namespace

class TestCertInfo : public QObject {
    Q_OBJECT

    TestCa m_ca { QStringLiteral("УЦ Биржи") };

private slots:
    // The record's fields against what openssl reads from the same certificate.
    void fieldsAsOpenSslShowsThem()
    {
        CertificateSpec wanted;
        wanted.field("CN", QStringLiteral("Иванов Иван"))
            .field("O", QStringLiteral("ООО \"Брокер\", филиал"))
            .field("SN", QStringLiteral("Иванов"))
            .field("2.5.4.41", QStringLiteral("Иван"))
            .field("emailAddress", QStringLiteral("broker@example.test"));
        wanted.serial = 0x030201;
        wanted.keyUsage = testsupport::KeyUsage::DigitalSignature;
        const TestCertificate certificate = m_ca.issue(wanted, testsupport::KeyType::Rsa2048);
        const TCertInfo record = filled(certificate);

        QCOMPARE(QStringLiteral("serial=") + record.SerialNumber() + QLatin1Char('\n'),
            opensslShows(certificate, { QStringLiteral("-serial") }));
        const QStringList nameOptions { QStringLiteral("-nameopt"),
            QStringLiteral("oid,utf8,sep_multiline,-esc_msb,-space_eq") };
        QCOMPARE(record.SubjectOIDString(),
            opensslNameLines(
                opensslShows(certificate, QStringList { QStringLiteral("-subject") } + nameOptions)));
        QCOMPARE(record.IssuerOIDString(),
            opensslNameLines(
                opensslShows(certificate, QStringList { QStringLiteral("-issuer") } + nameOptions)));
        QCOMPARE(
            record.ValidFrom(), opensslDate(opensslShows(certificate, { QStringLiteral("-startdate") })));
        QCOMPARE(record.ValidTo(), opensslDate(opensslShows(certificate, { QStringLiteral("-enddate") })));

        // The public key info openssl writes: its SHA-1 and, at its end, the key bits.
        const QString pem = opensslShows(certificate, { QStringLiteral("-pubkey") });
        const QByteArray info = QByteArray::fromBase64(pem.section(QLatin1String("-----"), 2, 2).toLatin1());
        QVERIFY(!info.isEmpty());
        QCOMPARE(record.PublicKeySHA1(),
            QString::fromLatin1(QCryptographicHash::hash(info, QCryptographicHash::Sha1).toHex().toUpper()));
        QVERIFY(info.toHex().toUpper().endsWith(record.PublicKey().toLatin1()));
        QCOMPARE(record.PublicKeyLength(), record.PublicKey().size() / 2);
        QCOMPARE(record.CertRawData(), certificate.der());

        QCOMPARE(record.SubjectX500String(),
            QStringLiteral("CN=Иванов Иван\r\nO=ООО \"Брокер\", "
                           "филиал\r\nSN=Иванов\r\nOID.2.5.4.41=Иван\r\nE=broker@example.test\r\n"));
        QCOMPARE(record.GetSubjectFieldByX500Name(QStringLiteral("sn")), QStringLiteral("Иванов"));
        QCOMPARE(record.IssuerString(), QStringLiteral("2.5.4.3=УЦ Биржи"));
        QCOMPARE(record.SubjectString(), record.SubjectOIDString());
        QVERIFY(record.SubjectOIDString().endsWith(kCrLf));
        QVERIFY(record.ExtensionsOIDString().contains(QStringLiteral("2.5.29.15=")));
        QVERIFY(!record.SubjectOIDString().contains(QStringLiteral("2.5.29.15")));
    }

    void serialNumbers_data()
    {
        QTest::addColumn<quint64>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("three bytes") << quint64(0x030201) << "030201";
        QTest::newRow("high bit keeps its zero octet") << quint64(0x80) << "0080";
        QTest::newRow("one") << quint64(1) << "01";
    }

    void serialNumbers()
    {
        QFETCH(quint64, serial);
        QFETCH(QString, text);
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("x"));
        wanted.serial = serial;
        QCOMPARE(filled(m_ca.issue(wanted)).SerialNumber(), text);
    }

    // The holder's particulars carried in private extensions join the subject lines under the
    // mapped OIDs; other extensions stay in the extension lines.
    void privateExtensions()
    {
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("Иванов"));
        wanted.stringExtension("1.3.6.1.4.1.12656.104.3", QStringLiteral("190000001"))
            .stringExtension("1.2.112.1.2.1.1.1.1.2", QStringLiteral("Паспорт МР1234567"), true)
            .stringExtension("1.3.6.1.4.1.12656.113.4.1", QStringLiteral("07.05.2013"))
            .stringExtension("1.3.6.1.4.1.12656.113.1", QStringLiteral("Доверенность"))
            .extension("1.3.6.1.4.1.12656.200", QByteArray::fromHex("020105"))
            .stringExtension("1.2.3.4", QStringLiteral("прочее"));
        const TCertInfo record = filled(m_ca.issue(wanted));

        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("1.3.6.1.4.1.12656.104.3")),
            QStringLiteral("190000001"));
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("1.2.112.1.2.1.1.1.1.2")),
            QStringLiteral("Паспорт МР1234567"));
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("1.3.6.1.4.1.12156.2.2.2.4")),
            QStringLiteral("07.05.2013"));
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("1.3.6.1.4.1.12156.2.2.2.1")),
            QStringLiteral("Доверенность"));
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("1.3.6.1.4.1.12656.200")),
            QStringLiteral("02 01 05"));
        QVERIFY(!record.SubjectOIDString().contains(QStringLiteral("12656.113.4.1")));
        QCOMPARE(record.GetExtensionFieldByOIDName(QStringLiteral("1.2.3.4")), QStringLiteral("прочее"));
        QVERIFY(!record.ExtensionsOIDString().contains(QStringLiteral("12656")));
    }

    // A private extension that should hold a string but holds something else fails the record.
    void undecodableUnicodeExtension()
    {
        CertificateSpec wanted = CertificateSpec::named(QStringLiteral("x"));
        wanted.extension("1.3.6.1.4.1.12656.5.1", QByteArray::fromHex("020105"));
        try {
            filled(m_ca.issue(wanted));
            QFAIL("an integer was read as text");
        } catch (const platform::crypto::ECryptoError& error) {
            QCOMPARE(error.ErrorCode, platform::crypto::kAsn1BadTag);
        }
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("start");
        QTest::newRow("organisation is the person") << " иванов иван "
                                                    << "Иванов"
                                                    << "Иван"
                                                    << " иванов иван  на период с ";
        QTest::newRow("person of an organisation") << "ООО Брокер"
                                                   << "Иванов"
                                                   << "Иван"
                                                   << "Иванов Иван (ООО Брокер) на период с ";
        QTest::newRow("no surname: the common name") << "ООО Брокер"
                                                     << ""
                                                     << "Иван"
                                                     << "Общее Имя Иван (ООО Брокер) на период с ";
        QTest::newRow("no organisation: the common name") << ""
                                                          << "Иванов"
                                                          << "Иван"
                                                          << "Иванов Иван ( Общее Имя ) на период с ";
    }

    void displayName()
    {
        QFETCH(QString, organisation);
        QFETCH(QString, surname);
        QFETCH(QString, given);
        QFETCH(QString, start);
        CertificateSpec wanted;
        wanted.field("CN", QStringLiteral(" Общее Имя "));
        if (!organisation.isEmpty())
            wanted.field("O", organisation);
        if (!surname.isEmpty())
            wanted.field("SN", surname);
        wanted.field("2.5.4.41", given);
        wanted.notBefore = QDateTime(QDate(2024, 1, 15), QTime(8, 0), Qt::UTC);
        wanted.notAfter = QDateTime(QDate(2025, 1, 14), QTime(23, 59), Qt::UTC);
        const TCertInfo record = filled(m_ca.issue(wanted));
        QCOMPARE(record.CertName(), start + QStringLiteral("15.01.2024 по 14.01.2025 выдан УЦ Биржи"));
    }

    void clearKeepsFourFields()
    {
        TCertInfo record = filled(m_ca.issue(CertificateSpec::named(QStringLiteral("x"))));
        record.setSigningTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
        record.setProviderType(75);
        const QString subject = record.SubjectString();
        const QString issuer = record.IssuerString();
        record.Clear();
        QCOMPARE(record.SubjectString(), subject);
        QCOMPARE(record.IssuerString(), issuer);
        QCOMPARE(record.SigningTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC));
        QCOMPARE(record.ProviderType(), 75u);
        QVERIFY(
            record.CertRawData().isEmpty() && record.CertName().isEmpty() && record.SerialNumber().isEmpty());
        QVERIFY(record.SubjectOIDString().isEmpty() && record.ExtensionsOIDString().isEmpty());
        QCOMPARE(record.PublicKeyLength(), 0);
        QVERIFY(record.ValidFrom().isNull());
    }

    void mapOid_data()
    {
        QTest::addColumn<QString>("oid");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("113.1") << "1.3.6.1.4.1.12656.113.1"
                               << "1.3.6.1.4.1.12156.2.2.2.1";
        QTest::newRow("113.2") << "1.3.6.1.4.1.12656.113.2"
                               << "1.3.6.1.4.1.12156.2.2.2.2";
        QTest::newRow("113.3") << "1.3.6.1.4.1.12656.113.3"
                               << "1.3.6.1.4.1.12156.2.2.2.3";
        QTest::newRow("113.4.1") << "1.3.6.1.4.1.12656.113.4.1"
                                 << "1.3.6.1.4.1.12156.2.2.2.4";
        QTest::newRow("113.4.2") << "1.3.6.1.4.1.12656.113.4.2"
                                 << "1.3.6.1.4.1.12156.2.2.2.5";
        QTest::newRow("113.6") << "1.3.6.1.4.1.12656.113.6"
                               << "1.3.6.1.4.1.12156.2.2.17";
        QTest::newRow("113.5") << "1.3.6.1.4.1.12656.113.5"
                               << "1.3.6.1.4.1.12156.2.2.5";
        QTest::newRow("person") << "1.2.643.6.3.1.2.2"
                                << "1.2.643.6.3.1.2.1";
        QTest::newRow("entrepreneur") << "1.2.643.6.3.1.2.3"
                                      << "1.2.643.6.3.1.2.1";
        QTest::newRow("longer OID unchanged") << "1.3.6.1.4.1.12656.113.1.1"
                                              << "1.3.6.1.4.1.12656.113.1.1";
        QTest::newRow("other") << "2.5.4.3"
                               << "2.5.4.3";
    }

    void mapOid()
    {
        QFETCH(QString, oid);
        QFETCH(QString, mapped);
        QCOMPARE(MapOID(oid), mapped);
    }

    void fromService()
    {
        cryptoservice::TCertificateInfo c;
        c.IDCertificate = QStringLiteral("01AB");
        c.ValidFrom = QDateTime(QDate(2024, 1, 15), QTime(8, 0), Qt::UTC);
        c.ValidTo = QDateTime(QDate(2025, 1, 15), QTime(8, 0), Qt::UTC);
        c.SubjectCommonName = QStringLiteral("Иванов");
        c.SubjectSurName = QStringLiteral("Иванов");
        c.SubjectSubjectName = QStringLiteral("Иван");
        c.UNP = QStringLiteral("190000001");
        c.IssuerCommonName = QStringLiteral("УЦ");
        c.PublicKey = QStringLiteral("ABCDEF");
        c.SubjectCredentialDateBegin = QDateTime(QDate(2013, 5, 7), QTime(0, 0), Qt::UTC);
        c.IsCanBeVisitor = true;
        cryptoservice::TVerifyInfo verify;
        verify.SigningDate = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
        TCertInfo record;
        FillCertInfoFromService(record, c, &verify);

        QCOMPARE(record.ProviderType(), ServiceProviderType);
        QCOMPARE(record.SerialNumber(), QStringLiteral("01AB"));
        QCOMPARE(record.PublicKeyLength(), 6);
        QCOMPARE(record.SigningTime(), verify.SigningDate);
        const QStringList subject = record.SubjectString().split(kCrLf);
        QCOMPARE(subject.size(), 21);
        QCOMPARE(subject.at(0), QStringLiteral("2.5.4.3=Иванов"));
        QCOMPARE(subject.at(13), QStringLiteral("1.3.6.1.4.1.12656.104.3=190000001"));
        QCOMPARE(subject.at(18), QStringLiteral("1.2.643.6.3.1.2.1="));
        QCOMPARE(subject.at(19), QStringLiteral("1.3.6.1.4.1.12156.2.2.2.4=41401"));
        QCOMPARE(subject.at(20), QStringLiteral("1.3.6.1.4.1.40346.1=99"));
        QCOMPARE(record.SubjectOIDString(), record.SubjectString() + kCrLf);
        QVERIFY(record.SubjectX500String().contains(QStringLiteral("SN=Иванов Иван\r\n")));
        QCOMPARE(record.IssuerString().section(kCrLf, 0, 0), QStringLiteral("2.5.4.3=УЦ"));
        QCOMPARE(record.ExtensionsOIDString().count(kCrLf), 5);
        QCOMPARE(record.CertName(), c.CertSubjectName());
    }

    // Certificates come from DER, PEM or a PKCS #7 bundle; anything else fails as the platform would.
    void certificateSources()
    {
        const TestCertificate certificate = m_ca.issue(CertificateSpec::named(QStringLiteral("Файл")));
        testsupport::TempFolder temp;
        TSimpleSignVerify component { platform::crypto::KeyStore(temp.path()) };
        for (const QByteArray& encoded : { certificate.der(), certificate.pem() }) {
            TCertInfo record;
            component.GetCertificateInfoFromFile(temp.write(QStringLiteral("c.cer"), encoded), record);
            QCOMPARE(record.CertRawData(), certificate.der());
        }
        TCertInfo record;
        try {
            component.GetCertificateInfoFromStream("not a certificate", record);
            QFAIL("garbage read as a certificate");
        } catch (const platform::crypto::ECryptoError& error) {
            QCOMPARE(error.ErrorCode, platform::crypto::kAsn1BadTag);
            QCOMPARE(error.message(), QStringLiteral("Сертификат повреждён или имеет неверный формат."));
        }
        const QString missing = temp.filePath(QStringLiteral("missing.cer"));
        try {
            component.GetCertificateInfoFromFile(missing, record);
            QFAIL("a missing file was read");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(),
                QStringLiteral("Выполнение операции невозможно, т.к. файл %1 используется другим процессом.")
                    .arg(missing));
        }
    }

    void base64()
    {
        QString text;
        QVERIFY(TSimpleSignVerify::EncodeMIME(QByteArray::fromHex("00FF616263"), text));
        QCOMPARE(text, QStringLiteral("AP9hYmM="));
        QByteArray bytes;
        QVERIFY(TSimpleSignVerify::DecodeMIME(QStringLiteral("AP9h\r\nYmM="), bytes));
        QCOMPARE(bytes, QByteArray::fromHex("00FF616263"));
        QVERIFY(!TSimpleSignVerify::DecodeMIME(QStringLiteral("AP9*YmM="), bytes));
        QVERIFY(!TSimpleSignVerify::DecodeMIME(QStringLiteral("АБВГ"), bytes));
    }
};

HV_TEST_MAIN(TestCertInfo)
#include "tst_certinfo.moc"
