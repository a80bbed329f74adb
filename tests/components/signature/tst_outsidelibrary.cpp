#include "support/TestMain.h"

#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/Settings.h"
#include "platform/crypto/OutsideCryptoLibrary.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"
#include "support/TestCms.h"
#include "support/TestKeyStore.h"

#include <QLibrary>

#include <openssl/cms.h>

using namespace signature;
using platform::Setting;
using platform::Settings;
using platform::crypto::OutsideCryptoLibrary;
using testsupport::CertificateSpec;
using testsupport::TestCa;
using testsupport::TestCertificate;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QByteArray kContent("<lot id=\"7\">пшеница</lot>\n");
// The information text that the component must report for a signature the library accepted.
const QString kPreferredIssuer
    = QStringLiteral("Сертификат или цепочка сертификатов имеет предпочитаемого издателя");

// The signature value of the message's first signer, read here with OpenSSL.
QByteArray signatureValueOf(const QByteArray& message)
{
    // d2i_CMS_ContentInfo moves the pointer it is given past the bytes it has read, so it gets a
    // local copy of the address.
    const unsigned char* at = reinterpret_cast<const unsigned char*>(message.constData());
    const std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        d2i_CMS_ContentInfo(nullptr, &at, static_cast<long>(message.size())), &CMS_ContentInfo_free);
    if (!cms)
        return {};
    // The get0 functions return pointers into the parsed message, which cms still owns. The bytes
    // are copied into the result before cms is freed on return.
    const ASN1_OCTET_STRING* value
        = CMS_SignerInfo_get0_signature(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0));
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value));
}

// The test library's control functions.
struct FakeLibrary {
    explicit FakeLibrary(const QString& path)
        : library(path)
    {
        // Nothing here can be tested without the library, so a failed load ends the whole program
        // instead of failing one test.
        if (!library.load())
            qFatal("cannot load the test library: %s", qPrintable(library.errorString()));
        // The constructor body runs after the null defaults of the members below have been
        // applied, so the addresses resolved here are the ones that stay.
        reset = reinterpret_cast<void (*)()>(library.resolve("fakeAvReset"));
        log = reinterpret_cast<const char* (*)()>(library.resolve("fakeAvLog"));
        setResult = reinterpret_cast<void (*)(const char*, uint32_t)>(library.resolve("fakeAvSetResult"));
        setErrorText = reinterpret_cast<void (*)(const char*)>(library.resolve("fakeAvSetErrorText"));
        addAttributeCertificate
            = reinterpret_cast<uint32_t (*)(const char*)>(library.resolve("fakeAvAddAttributeCertificate"));
        overrideAttributeCount
            = reinterpret_cast<void (*)(uint32_t, uint32_t)>(library.resolve("fakeAvOverrideAttributeCount"));
        handleFaultsText = reinterpret_cast<const char* (*)()>(library.resolve("fakeAvHandleFaults"));
        trustRootDer
            = reinterpret_cast<bool (*)(const unsigned char*, uint32_t)>(library.resolve("fakeAvTrustRoot"));
        addRevocationListDer = reinterpret_cast<bool (*)(const unsigned char*, uint32_t)>(
            library.resolve("fakeAvAddRevocationList"));
    }

    // Handles left open or closed without being open; empty when every handle was closed once.
    QString handleFaults() const { return QString::fromLatin1(handleFaultsText()); }
    void trustRoot(const QByteArray& der) const
    {
        // QVERIFY returns from the function it stands in. A refused root marks the test as failed,
        // but the calling test goes on to its next line.
        QVERIFY(trustRootDer(reinterpret_cast<const unsigned char*>(der.constData()), uint32_t(der.size())));
    }
    void addRevocationList(const QByteArray& der) const
    {
        QVERIFY(addRevocationListDer(
            reinterpret_cast<const unsigned char*>(der.constData()), uint32_t(der.size())));
    }

    QStringList calls() const
    {
        // Empty parts are skipped so that an empty log gives an empty list and not a list with one
        // empty string; notLoadedWithoutItsProvider() depends on that.
        return QString::fromUtf8(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Compares whole log lines, so the call must be written with its arguments exactly as the
    // library logs them, for example "AvCmLogout(0x11,0x0)".
    qsizetype count(const QString& call) const { return calls().count(call); }

    // Holds the test library loaded for the life of the test object, so the log can still be read
    // after the last component has gone, as boundOnceAndShared() does.
    QLibrary library;
    void (*reset)() = nullptr;
    const char* (*log)() = nullptr;
    void (*setResult)(const char*, uint32_t) = nullptr;
    void (*setErrorText)(const char*) = nullptr;
    uint32_t (*addAttributeCertificate)(const char*) = nullptr;
    void (*overrideAttributeCount)(uint32_t, uint32_t) = nullptr;
    const char* (*handleFaultsText)() = nullptr;
    bool (*trustRootDer)(const unsigned char*, uint32_t) = nullptr;
    bool (*addRevocationListDer)(const unsigned char*, uint32_t) = nullptr;
};

} // namespace

class TestOutsideLibrary : public QObject {
    Q_OBJECT

    FakeLibrary m_fake { QStringLiteral(FAKE_AV_LIBRARY) };
    // Made in init() and deleted in cleanup(), so each test and each data row starts with an empty
    // folder of its own. It is null when the test object is built, before the first init().
    testsupport::TempFolder* m_temp = nullptr;
    // Both authorities are made once and serve all rows. The tests register m_root as trusted and
    // never m_stranger, which is what makes the latter's certificates come from an unknown issuer.
    const TestCa m_root { QStringLiteral("Корневой УЦ Биржи") };
    const TestCa m_stranger { QStringLiteral("Посторонний УЦ") };

    // Usable only between init() and cleanup(), while m_temp points to a folder.
    QString storeFolder() const { return m_temp->filePath(QStringLiteral("keys")); }

    // A key store whose providers include one of the outside library's family, and with
    // `withProProvider` its attribute-certificate member too.
    void makeStore(bool withLibraryProvider, bool withProProvider = false)
    {
        testsupport::TestKeyStore store(storeFolder());
        // This provider is there in every case, so a store without the library's family still has
        // something to enumerate.
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        if (withLibraryProvider)
            store.addProvider(QStringLiteral("Avest CSP Bel"), 420, QStringLiteral("p420"));
        if (withProProvider)
            store.addProvider(QStringLiteral("Avest CSP Bel Pro"), 423, QStringLiteral("p423"));
    }

    std::unique_ptr<TSimpleSignVerify> component()
    {
        // Each call opens the same folder anew, so two components made in one test see the same
        // providers. makeStore() has to run first.
        return std::make_unique<TSimpleSignVerify>(platform::crypto::KeyStore(storeFolder()));
    }

    // The content signed by a broker of the root CA, who lives in Minsk.
    QByteArray signedByBroker() const
    {
        // The locality is what the attribute certificate tests watch: it stays Минск unless an
        // attribute certificate with Гомель is merged over it.
        return testsupport::signDetachedCms(
            m_root.issue(
                CertificateSpec::named(QStringLiteral("Брокер Иванов")).field("L", QStringLiteral("Минск"))),
            kContent, QDateTime::currentDateTimeUtc());
    }

    std::unique_ptr<TSimpleSignVerify> boundComponent(bool withProProvider = false)
    {
        makeStore(true, withProProvider);
        auto bound = component();
        // Asking for the provider types makes the component enumerate its store, and finding type
        // 420 there binds the library. The log then begins with AvCmInit(0x1), which is why later
        // comparisons skip the first entry with mid(1).
        bound->GetCryptoProvidersType();
        return bound;
    }

private slots:
    void init()
    {
        Settings::resetToDefaults();
        // With no service behind this port, a test cannot pass by way of a crypto service that
        // happens to run on the same machine.
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        // quietlyWithout() and unloadableLibrary() replace this path, which works because the
        // library is looked for at enumeration and not here.
        Settings::set(Setting::OutsideCryptoLibrary, QStringLiteral(FAKE_AV_LIBRARY));
        m_fake.reset();
        m_temp = new testsupport::TempFolder;
    }

    void cleanup()
    {
        // Deleted before the check, because a failing QVERIFY returns at once and would leave the
        // folder behind.
        delete m_temp;
        // The components are locals of the test functions and are gone by now, even after a failed
        // check. A library that is still bound means that a component did not give up its share.
        QVERIFY(!OutsideCryptoLibrary::isBound());
    }

    // Without a provider of the library's family the library is never touched.
    void notLoadedWithoutItsProvider()
    {
        makeStore(false);
        auto plain = component();
        // The enumeration is what would trigger the binding. Without this call the empty log would
        // prove nothing.
        plain->GetCryptoProvidersType();
        // IsAvestExists() tells whether the store has a provider of the family, IsAvestBound()
        // whether the library is in use. quietlyWithout() shows the first true and the second
        // false.
        QVERIFY(!plain->IsAvestExists());
        QVERIFY(!plain->IsAvestBound());
        QVERIFY(m_fake.calls().isEmpty());
    }

    // Bound once, shared by two instances; the first one's end leaves the second working, and the
    // last one's end de-initialises the library.
    void boundOnceAndShared()
    {
        auto first = boundComponent();
        auto second = component();
        // The second component joins the existing binding, so the log still holds the single
        // AvCmInit(0x1) of the first.
        second->GetCryptoProvidersType();
        QVERIFY(first->IsAvestExists() && first->IsAvestBound() && second->IsAvestBound());
        QCOMPARE(m_fake.calls(), QStringList { "AvCmInit(0x1)" });

        first.reset();
        QVERIFY(OutsideCryptoLibrary::isBound());
        QCOMPARE(m_fake.count(QStringLiteral("AvCmInit(0x2)")), 0);
        // The import opens and closes a session of its own, which shows that the library still
        // works after the first component's end. The text is 21 bytes long, logged as 0x15.
        second->ImportAvestAttrCertifite("attribute certificate");
        QCOMPARE(m_fake.calls().mid(1),
            (QStringList {
                "AvCmLogin(0x0,0x0,0x4)", "AvCmImport(0x11,0x9,0x15,0x0,0x0,0x0)", "AvCmLogout(0x11,0x0)" }));

        second.reset();
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmInit(0x2)"));
    }

    // A library that is missing or cannot be used is no error: the component goes without it.
    void quietlyWithout_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("initFails");
        // The path does not exist, so there is nothing to load. A file that exists but cannot be
        // loaded is treated differently; see unloadableLibrary().
        QTest::newRow("absent") << QStringLiteral("/nonexistent/libAvCryptMail.so") << false;
        QTest::newRow("an entry point missing") << QStringLiteral(FAKE_AV_PARTIAL_LIBRARY) << false;
        QTest::newRow("initialisation fails") << QStringLiteral(FAKE_AV_LIBRARY) << true;
    }

    void quietlyWithout()
    {
        QFETCH(QString, library);
        QFETCH(bool, initFails);
        Settings::set(Setting::OutsideCryptoLibrary, library);
        // Has to be set before the component enumerates its providers, since AvCmInit is called at
        // that moment.
        if (initFails)
            m_fake.setResult("AvCmInit", 0xE82A0101);
        makeStore(true);
        auto unbound = component();
        TContainerList list;
        // Listing the containers enumerates the providers too, and it must finish without an
        // exception although the library could not be bound.
        unbound->GetContainerList(list, coListAll);
        QVERIFY(unbound->IsAvestExists());
        QVERIFY(!unbound->IsAvestBound());
        // Importing an attribute certificate has no other way than the library, so this is where
        // its absence becomes an error, worded as advice to install the provider.
        try {
            unbound->ImportAvestAttrCertifite("x");
            QFAIL("imported without the library");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(),
                QStringLiteral("Для импорта атрибутного сертификата необходимо установить "
                               "криптопровайдер Avest CSP соответствующей версии."));
        }
    }

    // A file that is there but is no library fails the operation that enumerated the providers.
    void unloadableLibrary()
    {
        // The path must be set before GetContainerList(), the call that tries to load the file and
        // raises the error.
        Settings::set(Setting::OutsideCryptoLibrary,
            m_temp->write(QStringLiteral("libAvCryptMail.so"), "not a library"));
        makeStore(true);
        auto broken = component();
        TContainerList list;
        try {
            broken->GetContainerList(list, coListAll);
            QFAIL("a broken library was accepted");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("сбой при обращении к AvestCSP : код ошибки 193"));
        }
    }

    // A failed call is worded with the library's text, the step and the code past the base.
    void failedCallWording_data()
    {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("number");
        // The number shown is the code less 0xE82A0100, here 7.
        QTest::newRow("library code") << 0xE82A0107u << "7";
        // The subtraction is unsigned and 32 bits wide: 5 - 0xE82A0100 gives 0x17D5FF05, shown as
        // 399900421 and not as a negative number.
        QTest::newRow("code below the base wraps") << 5u << QString::number(quint32(5u - 0xE82A0100u));
    }

    void failedCallWording()
    {
        QFETCH(quint32, code);
        QFETCH(QString, number);
        // Bound before the faults are set, so the initialisation succeeds and the import is the
        // step that fails.
        auto bound = boundComponent();
        m_fake.setErrorText("Ошибка библиотеки");
        m_fake.setResult("AvCmImport", code);
        try {
            bound->ImportAvestAttrCertifite("x");
            QFAIL("a failed import passed");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ошибка библиотеки (AvCmImport) ") + number);
        }
        // The error text is asked for with the session handle 0x11 and the full code, not the
        // shortened number. For the second row the code is logged as 0x5.
        QVERIFY(
            m_fake.calls().contains(QStringLiteral("AvCmGetErrorInfo(0x11,%1,0x1,null,0x8)")
                                        .arg(QStringLiteral("0x") + QString::number(code, 16).toUpper())));
        // The session must outlive the request for the error text, so the logout comes after it
        // even though the import failed.
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
    }

    void attributeMerge_data()
    {
        // The attributes are given to the test library as "id=value" lines divided by a line feed;
        // the record's subject uses carriage return and line feed.
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("subject");
        const QString before
            = QStringLiteral("2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n"
                             "1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n");
        // Without the attribute 1.3.6.1.4.1.40346.1 the certificate does not count, and the record
        // must come out unchanged.
        QTest::newRow("not marked: ignored") << "2.5.4.7=Гомель" << before;
        // The new locality also removes the old country and street, since an address mixed from
        // two sources would be wrong. The new lines go to the end of the subject.
        QTest::newRow("one address line replaces all five")
            << "1.3.6.1.4.1.40346.1=11\n2.5.4.7=Гомель"
            << "2.5.4.3=Иванов\r\n1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n1.3.6.1.4.1.40346.1=11\r\n2."
               "5.4.7=Гомель\r\n";
        // The second entry of the key usage list, 1.2.643.6.3.1.2.2, yields the legal form. It
        // replaces the old value instead of standing beside it, and the key usage line itself is
        // not copied. The address stays, as no address line was brought.
        QTest::newRow("legal form from the key usage")
            << "1.3.6.1.4.1.40346.1=99\n2.5.29.37=1.3.6.1.5.5.7.3.2, 1.2.643.6.3.1.2.2=x"
            << "2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n1.2.5.4.7=keep\r\n"
               "1.3.6.1.4.1.40346.1=99\r\n1.2.643.6.3.1.2.1=Физическое лицо\r\n";
        // Days are counted from 30 December 1899: 1 January 2013 is 41275, 1 May is 120 days later
        // at 41395, and 7 May is 41401. The value is also stored under another id than the one it
        // was read from.
        QTest::newRow("credential date as a day number")
            << "1.3.6.1.4.1.40346.1=11\n1.3.6.1.4.1.12656.113.3=07.05.2013"
            << before + QStringLiteral("1.3.6.1.4.1.40346.1=11\r\n1.3.6.1.4.1.12156.2.2.2.3=41401\r\n");
    }

    void attributeMerge()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, subject);
        auto bound = boundComponent();
        // The result is the handle under which the test library knows the new certificate.
        const uint32_t certificate = m_fake.addAttributeCertificate(attributes.toUtf8().constData());
        TCertInfo record;
        record.setSubjectString(
            QStringLiteral("2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n"
                           "1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n"));
        // 0x11 is the session handle that the test library gives out at login. The method is
        // called directly here, without a session being opened first.
        bound->ReadAvestAttributes(0x11, certificate, record);
        QCOMPARE(record.SubjectString(), subject);
    }

    // A container of the library's provider signs through the library; attribute certificates are
    // attached and merged into the record; every handle is closed, the session last.
    void signsThroughTheLibrary()
    {
        auto bound = boundComponent();
        const testsupport::TestCa ca(QStringLiteral("УЦ"));
        const auto certificate = ca.issue(testsupport::CertificateSpec::named(QStringLiteral("Иванов"))
                                              .field("L", QStringLiteral("Минск")));
        TContainerInfo container;
        container.FQCN = QStringLiteral("p420/token");
        container.ProviderName = QStringLiteral("Avest CSP Bel");
        // Type 420 belongs to the library's family, which sends the signing to the library.
        container.ProviderType = 420;
        const QByteArray der = certificate.der();
        container.LoadCertAsCertCont(der.constData(), static_cast<quint32>(der.size()));
        const uint32_t attributeCertificate
            = m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11\n2.5.4.7=Гомель");
        // The log prints handles in upper-case hexadecimal, so the expected lines need the same
        // form.
        const QString handle = QString::number(attributeCertificate, 16).toUpper();
        QByteArray signature;
        TCertInfo record;
        bound->SignByCont(&container, QStringLiteral("ignored"), "abc", signature, &record, {});
        // The test library's signature is the content with a prefix, so the result shows that the
        // content arrived whole.
        QCOMPARE(signature, QByteArray("SIGNED:abc"));
        QCOMPARE(record.ProviderType(), 420u);
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.7")), QStringLiteral("Гомель"));
        QStringList calls;
        // Reading attributes takes many calls that attributeMerge() covers by their outcome, and
        // the initialisation came before the signing. Both are left out so that the order of the
        // other steps stands out.
        for (const QString& call : m_fake.calls())
            if (!call.startsWith(QLatin1String("AvCmGetCertAttr"))
                && !call.startsWith(QLatin1String("AvCmInit")))
                calls.append(call);
        // The attribute certificate is attached and closed before the next is asked for, and the
        // enumeration is closed before the signing. AvCmGetMsg runs twice, first without a buffer
        // to learn the size and then with one. The message is closed before the session it was
        // opened in. The 0x3 in AvCmOpenMsg is the length of "abc".
        QCOMPARE(calls,
            (QStringList { "AvCmLogin(0x0,0x0,0x1)", "AvCmOpenMsg(0x11,0x3,0x100)",
                "AvCmOpenCertEnum(0x11,0x1,0x323,0x0,0x0,0x8000)", "AvCmEnumGet(0x31,0x80)",
                QStringLiteral("AvCmMsgSetAttribute(0x21,0x323,0x%1,0x0,0x0,0x0)").arg(handle),
                QStringLiteral("AvCmCloseHandle(0x%1,0x0)").arg(handle), "AvCmEnumGet(0x31,0x40)",
                "AvCmCloseHandle(0x31,0x0)", "AvCmMsgSign(0x21,0x2100000)", "AvCmGetMsg(0x21,null,0x2000)",
                "AvCmGetMsg(0x21,buf,0x2000)", "AvCmCloseHandle(0x21,0x0)", "AvCmLogout(0x11,0x0)" }));

        // A failing step closes what was opened and leaves no signature.
        m_fake.setResult("AvCmMsgSign", 0xE82A0107);
        // signature still holds the result of the first call, so finding it empty afterwards
        // proves that the failed call cleared it.
        try {
            bound->SignByCont(&container, {}, "abc", signature, nullptr, {});
            QFAIL("signed");
        } catch (const ESignatureError& error) {
            QVERIFY(error.message().endsWith(QStringLiteral(" (AvCmMsgSign) 7")));
        }
        QVERIFY(signature.isEmpty());
        QCOMPARE(m_fake.calls().mid(m_fake.calls().size() - 2),
            (QStringList { "AvCmCloseHandle(0x21,0x0)", "AvCmLogout(0x11,0x0)" }));
        QCOMPARE(m_fake.handleFaults(), QString());
    }

    // A batch opens one session; attribute certificates go with the first item only.
    void batchThroughTheLibrary()
    {
        auto bound = boundComponent();
        const testsupport::TestCa ca(QStringLiteral("УЦ"));
        const QByteArray der = ca.issue(testsupport::CertificateSpec::named(QStringLiteral("Иванов"))).der();
        TContainerInfo container;
        container.ProviderName = QStringLiteral("Avest CSP Bel");
        container.ProviderType = 420;
        container.LoadCertAsCertCont(der.constData(), static_cast<quint32>(der.size()));
        m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11");
        QString signatures;
        // The items are divided by @!@!@!, and the results are joined in the same way and in the
        // same order.
        bound->SignStringArrayByCont(
            &container, {}, QStringLiteral("a@!@!@!bb@!@!@!ccc"), signatures, nullptr, {}, false);
        QStringList expected;
        // Each result is the provider type, !!! and the signature in Base64: "a" is signed as
        // "SIGNED:a" and gives 420!!!U0lHTkVEOmE=.
        for (const char* item : { "a", "bb", "ccc" })
            expected.append(
                QStringLiteral("420!!!") + QString::fromLatin1(("SIGNED:" + QByteArray(item)).toBase64()));
        QCOMPARE(signatures, expected.join(QStringLiteral("@!@!@!")));
        QCOMPARE(m_fake.count(QStringLiteral("AvCmLogin(0x0,0x0,0x1)")), 1);
        QCOMPARE(m_fake.count(QStringLiteral("AvCmOpenCertEnum(0x11,0x1,0x323,0x0,0x0,0x8000)")), 1);
        // Each item has a message of its own, closed before the next is opened; the test library
        // gives each of them the same handle, 0x21.
        QCOMPARE(m_fake.count(QStringLiteral("AvCmCloseHandle(0x21,0x0)")), 3);
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
        QCOMPARE(m_fake.handleFaults(), QString());
    }

    // The library checks the signature and the signer's chain (the test library really does, against
    // the roots trusted here, and against the revocation lists only when a revocation time is given);
    // a refusal reaches the caller in the library's words with the step and the code past the base.
    // Every handle is closed once, the session last, whatever the outcome.
    void verifiesThroughTheLibrary_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("withRevocationTime");
        QTest::addColumn<QString>("error"); // empty: a valid signature
        QTest::newRow("good") << "good" << false << "";
        QTest::newRow("good, revocation checked") << "good" << true << "";
        // The number at the end is the code past the base 0xE82A0100, so 52 stands for 0xE82A0134.
        QTest::newRow("tampered content")
            << "tampered" << false << "Подпись не соответствует данным (AvCmMsgVerifySign) 52";
        QTest::newRow("signer of an unknown issuer")
            << "unknown issuer" << false
            << "Сертификат подписчика не заверен доверенным издателем (AvCmMsgVerifySign) 53";
        QTest::newRow("signer's certificate not in the message")
            << "no certificate" << false << "Сертификат подписчика не найден (AvCmFindCertBySign) 51";
        QTest::newRow("revoked, revocation checked")
            << "revoked" << true << "Сертификат подписчика отозван (AvCmMsgVerifySign) 54";
        QTest::newRow("revoked, no revocation check asked") << "revoked" << false << "";
        QTest::newRow("not a signed message")
            << "garbage" << false << "Данные не являются подписанным сообщением (AvCmOpenMsg) 49";
    }

    void verifiesThroughTheLibrary()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, withRevocationTime);
        QFETCH(QString, error);
        auto bound = boundComponent();
        // Trusted in every scenario, so the refusal for the unknown issuer comes from the signer's
        // own issuer and not from an empty list of roots.
        m_fake.trustRoot(m_root.certificate().der());
        const TestCertificate signer = scenario == QLatin1String("unknown issuer")
            ? m_stranger.issue(CertificateSpec::named(QStringLiteral("Брокер Петров")))
            : m_root.issue(CertificateSpec::named(QStringLiteral("Брокер Иванов")));
        QList<testsupport::Revocation> revoked;
        // The list is added in every row, empty unless the scenario is "revoked", so that a check
        // with a revocation time has a list to look into.
        if (scenario == QLatin1String("revoked"))
            revoked.append(testsupport::Revocation { signer.serial() });
        m_fake.addRevocationList(m_root.crl(revoked).der);
        const QByteArray signature = scenario == QLatin1String("garbage")
            ? QByteArray("not a signed message")
            : testsupport::signDetachedCms(signer, kContent, QDateTime::currentDateTimeUtc(),
                // the message carries only the root's certificate
                scenario == QLatin1String("no certificate") ? &m_root.certificate() : nullptr);
        // The signature was made over kContent, so one added byte is enough to break it.
        const QByteArray content = scenario == QLatin1String("tampered") ? kContent + "x" : kContent;
        // A null QDateTime means that no revocation check is asked for.
        const QDateTime revocationTime
            = withRevocationTime ? QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::UTC) : QDateTime();

        TEDInfo info;
        TCertInfo record;
        if (error.isEmpty()) {
            bound->Verify(content, signature, info, &record, 420, revocationTime);
            QVERIFY(info.Valid && info.SignValid && info.CertValid);
            QCOMPARE(info.CertTrustStatusErrorDescription, QString());
            QCOMPARE(info.CertTrustStatusInfoDescription, kPreferredIssuer);
            QCOMPARE(info.SignatureValue, QString::fromLatin1(signatureValueOf(signature).toBase64()));
            QCOMPARE(
                record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.3")), QStringLiteral("Брокер Иванов"));
            QCOMPARE(record.ProviderType(), 420u);
            // The record carries the time passed to Verify(), not the signing time inside the
            // message; without a revocation time it stays null.
            QCOMPARE(record.SigningTime(), revocationTime);
            const auto hex
                = [](qsizetype n) { return QStringLiteral("0x") + QString::number(n, 16).toUpper(); };
            // Shows how the handles depend on each other: session 0x11, message 0x21, signature
            // 0x41 taken from the message, certificate 0x51 found by the signature. They are
            // closed in the reverse order. The signature is detached, so the content is supplied
            // in a separate step before the check. A revocation time changes just the last
            // argument of AvCmMsgVerifySign. The signature value and the certificate are read
            // after the check, in two calls each, size first.
            QCOMPARE(m_fake.calls().mid(1),
                (QStringList { "AvCmLogin(0x0,0x0,0x4)",
                    QStringLiteral("AvCmOpenMsg(0x11,%1,0x200)").arg(hex(signature.size())),
                    QStringLiteral("AvCmSetMsgContent(0x21,%1,0x0)").arg(hex(kContent.size())),
                    "AvCmGetMsgSign(0x21,0x0,0x0)", "AvCmFindCertBySign(0x41,0x0)",
                    withRevocationTime ? "AvCmMsgVerifySign(0x21,0x51,0x8000000)"
                                       : "AvCmMsgVerifySign(0x21,0x51,0x0)",
                    "AvCmGetSignAttr(0x41,0x12,0x0,null,0x0)", "AvCmGetSignAttr(0x41,0x12,0x0,buf,0x0)",
                    "AvCmGetCertAttr(0x51,0x2D,0x0,null,0x0)", "AvCmGetCertAttr(0x51,0x2D,0x0,buf,0x0)",
                    "AvCmCloseHandle(0x51,0x0)", "AvCmCloseHandle(0x41,0x0)", "AvCmCloseHandle(0x21,0x0)",
                    "AvCmLogout(0x11,0x0)" }));
        } else {
            try {
                bound->Verify(content, signature, info, &record, 420, revocationTime);
                QFAIL("the library's refusal was not raised");
            } catch (const ESignatureError& refusal) {
                QCOMPARE(refusal.message(), error);
            }
            // The signature value is read after the check has passed, so a refusal must leave it
            // empty.
            QVERIFY(!info.Valid);
            QVERIFY(info.SignatureValue.isEmpty());
            // Holds even for "garbage", where the login succeeded and the message could not be
            // opened.
            QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
        }
        QCOMPARE(m_fake.handleFaults(), QString());
    }

    // Any step of the verification that fails ends it with that step's name; what was opened is
    // closed, the session last.
    void failedVerificationStep_data()
    {
        QTest::addColumn<QByteArray>("failing"); // the library call, or one step of a two-step call
        QTest::addColumn<QString>("step"); // as the message names it
        // For these calls the name set to fail is also the name in the error message.
        for (const char* call : { "AvCmLogin", "AvCmOpenMsg", "AvCmSetMsgContent", "AvCmGetMsgSign",
                 "AvCmFindCertBySign", "AvCmMsgVerifySign" })
            QTest::newRow(call) << QByteArray(call) << QString::fromLatin1(call);
        // Calls made twice, for size and for data, are told apart in the message by 1 and 2 after
        // the name.
        QTest::newRow("signature value, size") << QByteArray("AvCmGetSignAttr.size") << "AvCmGetSignAttr1";
        QTest::newRow("signature value, data") << QByteArray("AvCmGetSignAttr.data") << "AvCmGetSignAttr2";
        QTest::newRow("certificate, size") << QByteArray("AvCmGetCertAttr.size") << "AvCmGetCertAttr1";
        QTest::newRow("certificate, data") << QByteArray("AvCmGetCertAttr.data") << "AvCmGetCertAttr2";
    }

    void failedVerificationStep()
    {
        QFETCH(QByteArray, failing);
        QFETCH(QString, step);
        auto bound = boundComponent();
        m_fake.trustRoot(m_root.certificate().der());
        const QByteArray signature = signedByBroker();
        // The component is already bound, so the fault set next hits a step of the verification.
        m_fake.setErrorText("Ошибка библиотеки");
        m_fake.setResult(failing.constData(), 0xE82A0107);
        TEDInfo info;
        try {
            // No record is passed, yet the certificate is still read, as the two certificate rows
            // need. Type 421 is not in the key store, but the verification goes through the
            // library all the same.
            bound->Verify(kContent, signature, info, nullptr, 421, QDateTime());
            QFAIL("a failed step passed");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ошибка библиотеки (") + step + QStringLiteral(") 7"));
        }
        QVERIFY(!info.Valid);
        QCOMPARE(m_fake.handleFaults(), QString());
        // When the login itself fails there is no session: the error text is asked for with handle
        // 0x0, and there must be no logout.
        if (step == QLatin1String("AvCmLogin")) {
            QVERIFY(m_fake.calls().contains(QStringLiteral("AvCmGetErrorInfo(0x0,0xE82A0107,0x1,null,0x8)")));
            QCOMPARE(m_fake.count(QStringLiteral("AvCmLogout(0x11,0x0)")), 0);
        } else {
            QVERIFY(
                m_fake.calls().contains(QStringLiteral("AvCmGetErrorInfo(0x11,0xE82A0107,0x1,null,0x8)")));
            QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
        }
    }

    // With the attribute-certificate provider present, the signer's attribute certificates are
    // walked; one is merged into the record only when its status check answers with a result.
    void attributeCertificatesOfTheSigner_data()
    {
        QTest::addColumn<bool>("withAttributeCertificate");
        QTest::addColumn<quint32>("statusResult");
        QTest::addColumn<QString>("locality");
        QTest::newRow("none to enumerate") << false << 0u << "Минск";
        // A result of 0 means success for the other calls, but here it keeps the certificate out
        // of the record.
        QTest::newRow("status check without result: left out") << true << 0u << "Минск";
        // A code other than 0 is no failure of the verification in this one call; it lets the
        // certificate be merged.
        QTest::newRow("status check with a result: merged") << true << 0xE82A0140u << "Гомель";
    }

    void attributeCertificatesOfTheSigner()
    {
        QFETCH(bool, withAttributeCertificate);
        QFETCH(quint32, statusResult);
        QFETCH(QString, locality);
        // Adds the provider of type 423. Without it the verification does not enumerate attribute
        // certificates at all, as the call list in verifiesThroughTheLibrary() shows.
        auto bound = boundComponent(true);
        m_fake.trustRoot(m_root.certificate().der());
        const QByteArray signature = signedByBroker();
        if (withAttributeCertificate)
            m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11\n2.5.4.7=Гомель");
        m_fake.setResult("AvCmVerifyCertStatus", statusResult);
        TEDInfo info;
        TCertInfo record;
        bound->Verify(kContent, signature, info, &record, 423, QDateTime());
        QVERIFY(info.Valid);
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.7")), locality);
        // Opened once even when there is nothing to find. It is given the message handle 0x21,
        // while signing enumerates without a message.
        QCOMPARE(m_fake.count(QStringLiteral("AvCmOpenCertEnum(0x11,0x1,0x323,0x0,0x21,0x0)")), 1);
        // 0x100 is the handle of the first attribute certificate added in a test; the status is
        // asked for once per certificate.
        QCOMPARE(m_fake.count(QStringLiteral("AvCmVerifyCertStatus(0x100,0x1,0x401,0x0)")),
            withAttributeCertificate ? 1 : 0);
        QCOMPARE(m_fake.handleFaults(), QString());
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
    }

    // An attribute count beyond reason is refused before anything is read.
    void attributeCountChecked()
    {
        auto bound = boundComponent();
        const uint32_t certificate = m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11");
        // The certificate really has one attribute; the library is made to claim 2147483647, which
        // would otherwise keep the reading loop going for that many steps.
        m_fake.overrideAttributeCount(certificate, 0x7FFFFFFF);
        TCertInfo record;
        try {
            bound->ReadAvestAttributes(0x11, certificate, record);
            QFAIL("an absurd count was walked");
        } catch (const ESignatureError& error) {
            // The message must name the refused count, 0x7FFFFFFF in decimal.
            QVERIFY(error.message().contains(QStringLiteral("2147483647")));
        }
        // The read at index 0 must be missing from the log, which proves that the count is judged
        // before the first attribute is asked for.
        QCOMPARE(m_fake.count(QStringLiteral("AvCmGetCertAttr(0x100,0x1042,0x0,null,0x0)")), 0);
    }
};

HV_TEST_MAIN(TestOutsideLibrary)
#include "tst_outsidelibrary.moc"
