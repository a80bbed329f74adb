/*
 * Checks how a certificate's XML description is turned into a TCertificateInfo, together with the
 * lookups by OID and name underneath. Fixtures are XML literals: read() parses one, hands its root
 * element to ReadCertificate and returns the filled record, and each slot compares the fields its
 * fragment should set. Most of the rules fixed here concern precedence, meaning which element wins
 * when several could supply the same field. Dates are compared in UTC.
 */
#include "support/TestMain.h"

#include "components/cryptoservice/CertificateElementReader.h"
#include "components/cryptoservice/XmlLookups.h"
#include "platform/FormatSettings.h"

#include <QDomDocument>

using namespace cryptoservice;

namespace {

// Parses a "Certificate" element given as text.
QDomElement element(const QString& xml)
{
    // Holds on to each parsed document for the whole run, so an element handed out never outlives
    // the document it belongs to. QDomDocument is a shared handle, so appending it does not copy
    // the tree.
    static QList<QDomDocument> keepAlive;
    QDomDocument document;
    // A broken fixture ends the process here; otherwise the tests would go on with a null element
    // and fail with misleading messages.
    if (!document.setContent(xml))
        qFatal("fixture is not well-formed");
    keepAlive.append(document);
    return document.documentElement();
}

// Starts from a new record, so fields the fragment does not mention show their defaults.
// Exceptions from ReadCertificate pass through to the caller, which the year-first test relies on.
TCertificateInfo read(const QString& xml)
{
    TCertificateInfo info;
    ReadCertificate(element(xml), info);
    return info;
}

// Midnight in UTC. QDateTime compares moments, so a local-time value here would make the date
// checks depend on the zone of the machine.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// One item for each subject field. The literal holds UTF-8 bytes, so it has to go through
// QString::fromUtf8 before it is joined to the rest of the fixture.
const char* const kSubject = R"(<Subject>
  <Item Oid="2.5.4.3">Иванов Иван</Item><Item Oid="2.5.4.10">ОАО Зерно</Item><Item Oid="2.5.4.6">BY</Item>
  <Item Oid="2.5.4.8">Минская</Item><Item Oid="1.3.6.1.4.1.12156.2.2.5">Центральный</Item>
  <Item Oid="2.5.4.7">Минск</Item><Item Oid="2.5.4.9">ул. Ленина, 1</Item><Item Oid="2.5.4.17">220000</Item>
  <Item Oid="2.5.4.12">директор</Item><Item Oid="2.5.4.11">отдел</Item><Item Oid="2.5.4.4">Иванов</Item>
  <Item Oid="2.5.4.41">Иван</Item><Item Oid="1.3.6.1.4.1.12156.2.2.17">MP1234567</Item>
</Subject>)";

} // namespace

class TestCertificateRecord : public QObject {
    Q_OBJECT
private slots:
    // With the validity, issuer, key and extension sections absent, reading still succeeds: dates
    // stay null, texts stay empty and the visitor flag stays false.
    void subjectAloneFillsOnlyTheSubject()
    {
        const TCertificateInfo info = read(
            QStringLiteral("<Certificate>") + QString::fromUtf8(kSubject) + QStringLiteral("</Certificate>"));
        QCOMPARE(info.SubjectCommonName, QStringLiteral("Иванов Иван"));
        QCOMPARE(info.SubjectOrganizationName, QStringLiteral("ОАО Зерно"));
        QCOMPARE(info.SubjectCountryName, QStringLiteral("BY"));
        QCOMPARE(info.SubjectRegion, QStringLiteral("Минская"));
        QCOMPARE(info.SubjectDistrict, QStringLiteral("Центральный"));
        QCOMPARE(info.SubjectCity, QStringLiteral("Минск"));
        QCOMPARE(info.SubjectStreet, QStringLiteral("ул. Ленина, 1"));
        QCOMPARE(info.SubjectZip, QStringLiteral("220000"));
        QCOMPARE(info.SubjectTitle, QStringLiteral("директор"));
        QCOMPARE(info.SubjectOrganizationUnit, QStringLiteral("отдел"));
        QCOMPARE(info.SubjectSurName, QStringLiteral("Иванов"));
        QCOMPARE(info.SubjectSubjectName, QStringLiteral("Иван"));
        QCOMPARE(info.PassportInfo, QStringLiteral("MP1234567"));
        QVERIFY(info.ValidFrom.isNull() && info.ValidTo.isNull() && info.SubjectCredentialDate.isNull());
        QVERIFY(!info.IsCanBeVisitor);
        QVERIFY(info.IDCertificate.isEmpty() && info.IssuerCommonName.isEmpty() && info.PublicKey.isEmpty()
            && info.UNP.isEmpty() && info.IncorporationForm.isEmpty());
    }

    void oidLookupRules()
    {
        const QDomElement parent = element(QStringLiteral(
            R"(<S><a oid="2.5.4.30">longer</a><b OID="2.5.4.3">first</b><c Oid="2.5.4.3">second</c></S>)"));
        QCOMPARE(ElementText(FindChildByOid(parent, QStringLiteral("2.5.4.3"))), QStringLiteral("first"));
        QVERIFY(FindChildByOid(parent, QStringLiteral("2.5.4")).isNull());
        QVERIFY(FindChildByName(parent, QStringLiteral("B")).isNull()); // names match with case
    }

    // Blanks are part of the value: "\n\t value \n" becomes " value ", with the blanks on both
    // sides kept. An ordinary trimmed() would remove them.
    void elementTextTrimsOnlyLineFeedsAndTabs_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("text");
        QTest::newRow("line feed and tab around") << "<v>\n\t value \n</v>"
                                                  << " value ";
        // The returns are written as &#13; because an XML parser turns a literal one into a line
        // feed. The leading return ends the trimming at once, so the line feed behind it stays as
        // well.
        QTest::newRow("carriage returns stay") << "<v>&#13;\nx&#13;</v>"
                                               << "\r\nx\r";
        QTest::newRow("no child") << "<v/>"
                                  << "";
        // Text is taken from the element itself and not gathered from nested elements, so "x" is
        // not found.
        QTest::newRow("element first") << "<v><w>x</w></v>"
                                       << "";
    }

    void elementTextTrimsOnlyLineFeedsAndTabs()
    {
        QFETCH(QString, xml);
        QFETCH(QString, text);
        QCOMPARE(ElementText(element(xml)), text);
    }

    // Extensions come in two shapes, elements found by their OID and elements found by name, such
    // as LegalStatus, and both are read in one pass over this fixture.
    void extensions()
    {
        const TCertificateInfo info = read(QStringLiteral(R"(<Certificate><Extensions>
            <E Oid="2.5.29.14">KEYID</E><E Oid="2.5.29.35">ISSUERKEY</E><E Oid="2.5.29.15">digitalSignature</E>
            <E Oid="1.2.112.1.2.1.1.1.1.1">AB1234567</E>
            <E Oid="1.2.112.1.3.1.1.1.4.1">190000001</E><E Oid="1.2.112.1.2.1.1.1.1.2">999</E>
            <E Oid="2.5.29.19">end entity</E><E Oid="2.5.29.37">clientAuth</E>
            <LegalStatus><PrivatePerson Description=" физическое лицо"/></LegalStatus>
            <ZOKR-TradePermissions><ZOKR-VisitorPermission/></ZOKR-TradePermissions>
          </Extensions></Certificate>)"));
        QCOMPARE(info.IDCertificate, QStringLiteral("KEYID"));
        QCOMPARE(info.Keyldentifier, QStringLiteral("KEYID"));
        QCOMPARE(info.IssuerKeyldentifier, QStringLiteral("ISSUERKEY"));
        QCOMPARE(info.KeyUsage, QStringLiteral("digitalSignature"));
        QCOMPARE(info.PassportSerial, QStringLiteral("AB1234567"));
        // The 999 stands right after this value under another OID and must not replace it.
        QCOMPARE(info.UNP, QStringLiteral("190000001"));
        QCOMPARE(info.SubjectType, QStringLiteral("end entity"));
        QCOMPARE(info.ExtendedKeyUsage, QStringLiteral("clientAuth"));
        // The leading blank of the Description attribute is kept: attribute values are not
        // trimmed.
        QCOMPARE(info.IncorporationForm, QStringLiteral(" физическое лицо"));
        QVERIFY(info.IsCanBeVisitor);
    }

    // The value under the OID wins over the description inside LegalStatus. When neither is there,
    // the description of the element inside ExtKeyUsage is used.
    void incorporationFormAndVisitorEdges()
    {
        const TCertificateInfo fromOid = read(QStringLiteral(R"(<Certificate><Extensions>
            <E Oid="1.2.643.6.3.1.2.1">ООО</E><LegalStatus><ArtificalPerson Description="юрлицо"/></LegalStatus>
            <ZOKR-VisitorPermission/></Extensions></Certificate>)"));
        QCOMPARE(fromOid.IncorporationForm, QStringLiteral("ООО"));
        QVERIFY(!fromOid.IsCanBeVisitor); // directly under the extensions it does not count

        const TCertificateInfo fromKeyUsage = read(QStringLiteral(
            R"(<Certificate><Extensions><ExtKeyUsage><SmallUndertaker Description="ИП"/></ExtKeyUsage>)"
            R"(</Extensions></Certificate>)"));
        QCOMPARE(fromKeyUsage.IncorporationForm, QStringLiteral("ИП"));
    }

    // Each field is searched on its own, first among the direct extensions, then in
    // contact-Procuration, then in Procuration. One record can thus mix sources: the date comes
    // from the first, the document and the start date from the second, the number and the end date
    // from the third.
    void credentialsTakeTheFirstSourceWithAValue()
    {
        const TCertificateInfo info = read(QStringLiteral(R"(<Certificate><Extensions>
            <E Oid="1.3.6.1.4.1.12156.2.2.2.3">05-06-2021</E>
            <contact-Procuration>
              <E Oid="1.3.6.1.4.1.12156.2.2.2.1">доверенность</E>
              <E Oid="1.3.6.1.4.1.12156.2.2.2.3">01-01-2020</E>
              <E Oid="1.3.6.1.4.1.12156.2.2.2.4">02-01-2020</E>
            </contact-Procuration>
            <Procuration>
              <ProcurationType>приказ</ProcurationType><ProcurationNumber>17</ProcurationNumber>
              <ProcurationIssueDate>2019-01-01</ProcurationIssueDate>
              <PrivilegesStartTime>2019-02-01</PrivilegesStartTime>
              <PrivilegesEndTime>2025-12-31T00:00:00Z</PrivilegesEndTime>
            </Procuration></Extensions></Certificate>)"));
        QCOMPARE(info.SubjectCredentialDocum, QStringLiteral("доверенность"));
        QCOMPARE(info.SubjectCredentialNum, QStringLiteral("17"));
        // Dates found by OID are read day first, so 05-06-2021 is 5 June. Both other sources offer
        // a date as well and lose to the direct extension.
        QCOMPARE(info.SubjectCredentialDate, day(2021, 6, 5));
        QCOMPARE(info.SubjectCredentialDateBegin, day(2020, 1, 2));
        QCOMPARE(info.SubjectCredentialDateEnd, day(2025, 12, 31));
    }

    // The text that is accepted as 5 June under the OID is refused inside Procuration, whose dates
    // are year first. The exception leaves ReadCertificate, so one bad date fails the whole
    // certificate and not just its field.
    void procurationDatesAreReadYearFirst()
    {
        QVERIFY_THROWS_EXCEPTION(std::exception,
            read(QStringLiteral("<Certificate><Extensions><Procuration><ProcurationIssueDate>"
                                "05-06-2021</ProcurationIssueDate></Procuration></Extensions>"
                                "</Certificate>")));
    }

    void validityIssuerAndPublicKey()
    {
        const TCertificateInfo info = read(QStringLiteral(R"(<Certificate>
            <CertificateValidity><NotBefore>2024-01-15T08:00:00Z</NotBefore><NotAfter>2025-01-15</NotAfter>
            </CertificateValidity>
            <Issuer><I Oid="2.5.4.3">УЦ Биржи</I><I Oid="1.2.840.113549.1.9.1">ca@exchange.local</I></Issuer>
            <SubjectPublicKeyInfo><PublicKey></PublicKey><SignPublicKey>BAQ=</SignPublicKey></SubjectPublicKeyInfo>
          </Certificate>)"));
        QCOMPARE(info.ValidFrom, QDateTime(QDate(2024, 1, 15), QTime(8, 0), Qt::UTC));
        // A date without a time means midnight UTC at the start of that day, whereas NotBefore
        // above keeps its 08:00.
        QCOMPARE(info.ValidTo, day(2025, 1, 15));
        QCOMPARE(info.IssuerCommonName, QStringLiteral("УЦ Биржи"));
        QCOMPARE(info.IssuerMail, QStringLiteral("ca@exchange.local"));
        // PublicKey is present but empty, so the value comes from SignPublicKey: an empty element
        // counts as absent.
        QCOMPARE(info.PublicKey, QStringLiteral("BAQ="));
    }

    void displayName()
    {
        // Has to run before the names are built, because the expected text shows dates as
        // 15.01.2024 and must not depend on the machine's own settings.
        platform::FormatSettings::installDefaults();
        TCertificateInfo info;
        info.SubjectCommonName = QStringLiteral("Иванов Иван");
        info.SubjectOrganizationName = QStringLiteral("ОАО Зерно");
        info.ValidFrom = day(2024, 1, 15);
        info.ValidTo = day(2025, 1, 15);
        info.IssuerCommonName = QStringLiteral("УЦ Биржи");
        QCOMPARE(info.CertSubjectName(),
            QStringLiteral("Иванов Иван (ОАО Зерно) на период с 15.01.2024 по 15.01.2025 УЦ Биржи"));
        // Without an organization the brackets disappear together with the blank before them,
        // leaving neither "()" nor a double blank.
        info.SubjectOrganizationName.clear();
        QCOMPARE(info.CertSubjectName(),
            QStringLiteral("Иванов Иван на период с 15.01.2024 по 15.01.2025 УЦ Биржи"));
    }
};

// The moc output is included below because the Q_OBJECT class is defined in a .cpp file, and it
// must come after the class.
HV_TEST_MAIN(TestCertificateRecord)
#include "tst_certificaterecord.moc"
