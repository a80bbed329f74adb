#include "support/TestMain.h"

#include "components/signature/SignatureError.h"
#include "components/signature/zkrSSVCore.h"
#include "platform/Settings.h"
#include "platform/crypto/OutsideCryptoLibrary.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

#include <QLibrary>

using namespace signature;
using platform::Setting;
using platform::Settings;
using platform::crypto::OutsideCryptoLibrary;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The test library's control functions.
struct FakeLibrary {
    explicit FakeLibrary(const QString& path)
        : library(path)
    {
        if (!library.load())
            qFatal("cannot load the test library: %s", qPrintable(library.errorString()));
        reset = reinterpret_cast<void (*)()>(library.resolve("fakeAvReset"));
        log = reinterpret_cast<const char* (*)()>(library.resolve("fakeAvLog"));
        setResult = reinterpret_cast<void (*)(const char*, uint32_t)>(library.resolve("fakeAvSetResult"));
        setErrorText = reinterpret_cast<void (*)(const char*)>(library.resolve("fakeAvSetErrorText"));
        addAttributeCertificate
            = reinterpret_cast<uint32_t (*)(const char*)>(library.resolve("fakeAvAddAttributeCertificate"));
        overrideAttributeCount
            = reinterpret_cast<void (*)(uint32_t, uint32_t)>(library.resolve("fakeAvOverrideAttributeCount"));
    }

    QStringList calls() const
    {
        return QString::fromUtf8(log()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    qsizetype count(const QString& call) const { return calls().count(call); }

    QLibrary library;
    void (*reset)() = nullptr;
    const char* (*log)() = nullptr;
    void (*setResult)(const char*, uint32_t) = nullptr;
    void (*setErrorText)(const char*) = nullptr;
    uint32_t (*addAttributeCertificate)(const char*) = nullptr;
    void (*overrideAttributeCount)(uint32_t, uint32_t) = nullptr;
};

} // namespace

class TestOutsideLibrary : public QObject {
    Q_OBJECT

    FakeLibrary m_fake { QStringLiteral(FAKE_AV_LIBRARY) };
    testsupport::TempFolder* m_temp = nullptr;

    QString storeFolder() const { return m_temp->filePath(QStringLiteral("keys")); }

    // A key store whose providers include one of the outside library's family.
    void makeStore(bool withLibraryProvider)
    {
        testsupport::TestKeyStore store(storeFolder());
        store.addProvider(QStringLiteral("Software Signing Provider"), 75, QStringLiteral("p75"));
        if (withLibraryProvider)
            store.addProvider(QStringLiteral("Avest CSP Bel"), 420, QStringLiteral("p420"));
    }

    std::unique_ptr<TSimpleSignVerify> component()
    {
        return std::make_unique<TSimpleSignVerify>(platform::crypto::KeyStore(storeFolder()));
    }

    std::unique_ptr<TSimpleSignVerify> boundComponent()
    {
        makeStore(true);
        auto bound = component();
        bound->GetCryptoProvidersType();
        return bound;
    }

private slots:
    void init()
    {
        Settings::resetToDefaults();
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        Settings::set(Setting::OutsideCryptoLibrary, QStringLiteral(FAKE_AV_LIBRARY));
        m_fake.reset();
        m_temp = new testsupport::TempFolder;
    }

    void cleanup()
    {
        delete m_temp;
        QVERIFY(!OutsideCryptoLibrary::isBound());
    }

    // Without a provider of the library's family the library is never touched.
    void notLoadedWithoutItsProvider()
    {
        makeStore(false);
        auto plain = component();
        plain->GetCryptoProvidersType();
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
        second->GetCryptoProvidersType();
        QVERIFY(first->IsAvestExists() && first->IsAvestBound() && second->IsAvestBound());
        QCOMPARE(m_fake.calls(), QStringList { "AvCmInit(0x1)" });

        first.reset();
        QVERIFY(OutsideCryptoLibrary::isBound());
        QCOMPARE(m_fake.count(QStringLiteral("AvCmInit(0x2)")), 0);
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
        QTest::newRow("absent") << QStringLiteral("/nonexistent/libAvCryptMail.so") << false;
        QTest::newRow("an entry point missing") << QStringLiteral(FAKE_AV_PARTIAL_LIBRARY) << false;
        QTest::newRow("initialisation fails") << QStringLiteral(FAKE_AV_LIBRARY) << true;
    }

    void quietlyWithout()
    {
        QFETCH(QString, library);
        QFETCH(bool, initFails);
        Settings::set(Setting::OutsideCryptoLibrary, library);
        if (initFails)
            m_fake.setResult("AvCmInit", 0xE82A0101);
        makeStore(true);
        auto unbound = component();
        TContainerList list;
        unbound->GetContainerList(list, coListAll);
        QVERIFY(unbound->IsAvestExists());
        QVERIFY(!unbound->IsAvestBound());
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
        QTest::newRow("library code") << 0xE82A0107u << "7";
        QTest::newRow("code below the base wraps") << 5u << QString::number(quint32(5u - 0xE82A0100u));
    }

    void failedCallWording()
    {
        QFETCH(quint32, code);
        QFETCH(QString, number);
        auto bound = boundComponent();
        m_fake.setErrorText("Ошибка библиотеки");
        m_fake.setResult("AvCmImport", code);
        try {
            bound->ImportAvestAttrCertifite("x");
            QFAIL("a failed import passed");
        } catch (const ESignatureError& error) {
            QCOMPARE(error.message(), QStringLiteral("Ошибка библиотеки (AvCmImport) ") + number);
        }
        QVERIFY(
            m_fake.calls().contains(QStringLiteral("AvCmGetErrorInfo(0x11,%1,0x1,null,0x8)")
                                        .arg(QStringLiteral("0x") + QString::number(code, 16).toUpper())));
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
    }

    void attributeMerge_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("subject");
        const QString before
            = QStringLiteral("2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n"
                             "1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n");
        QTest::newRow("not marked: ignored") << "2.5.4.7=Гомель" << before;
        QTest::newRow("one address line replaces all five")
            << "1.3.6.1.4.1.40346.1=11\n2.5.4.7=Гомель"
            << "2.5.4.3=Иванов\r\n1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n1.3.6.1.4.1.40346.1=11\r\n2."
               "5.4.7=Гомель\r\n";
        QTest::newRow("legal form from the key usage")
            << "1.3.6.1.4.1.40346.1=99\n2.5.29.37=1.3.6.1.5.5.7.3.2, 1.2.643.6.3.1.2.2=x"
            << "2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n1.2.5.4.7=keep\r\n"
               "1.3.6.1.4.1.40346.1=99\r\n1.2.643.6.3.1.2.1=Физическое лицо\r\n";
        QTest::newRow("credential date as a day number")
            << "1.3.6.1.4.1.40346.1=11\n1.3.6.1.4.1.12656.113.3=07.05.2013"
            << before + QStringLiteral("1.3.6.1.4.1.40346.1=11\r\n1.3.6.1.4.1.12156.2.2.2.3=41401\r\n");
    }

    void attributeMerge()
    {
        QFETCH(QString, attributes);
        QFETCH(QString, subject);
        auto bound = boundComponent();
        const uint32_t certificate = m_fake.addAttributeCertificate(attributes.toUtf8().constData());
        TCertInfo record;
        record.setSubjectString(
            QStringLiteral("2.5.4.3=Иванов\r\n2.5.4.6=BY\r\n2.5.4.7=Минск\r\n2.5.4.9=ул. Ленина\r\n"
                           "1.2.5.4.7=keep\r\n1.2.643.6.3.1.2.1=прежняя\r\n"));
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
        container.ProviderType = 420;
        const QByteArray der = certificate.der();
        container.LoadCertAsCertCont(der.constData(), static_cast<quint32>(der.size()));
        const uint32_t attributeCertificate
            = m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11\n2.5.4.7=Гомель");
        const QString handle = QString::number(attributeCertificate, 16).toUpper();
        QByteArray signature;
        TCertInfo record;
        bound->SignByCont(&container, QStringLiteral("ignored"), "abc", signature, &record, {});
        QCOMPARE(signature, QByteArray("SIGNED:abc"));
        QCOMPARE(record.ProviderType(), 420u);
        QCOMPARE(record.GetSubjectFieldByOIDName(QStringLiteral("2.5.4.7")), QStringLiteral("Гомель"));
        QStringList calls;
        for (const QString& call : m_fake.calls())
            if (!call.startsWith(QLatin1String("AvCmGetCertAttr"))
                && !call.startsWith(QLatin1String("AvCmInit")))
                calls.append(call);
        QCOMPARE(calls,
            (QStringList { "AvCmLogin(0x0,0x0,0x1)", "AvCmOpenMsg(0x11,0x3,0x100)",
                "AvCmOpenCertEnum(0x11,0x1,0x323,0x0,0x0,0x8000)", "AvCmEnumGet(0x31,0x80)",
                QStringLiteral("AvCmMsgSetAttribute(0x21,0x323,0x%1,0x0,0x0,0x0)").arg(handle),
                QStringLiteral("AvCmCloseHandle(0x%1,0x0)").arg(handle), "AvCmEnumGet(0x31,0x40)",
                "AvCmCloseHandle(0x31,0x0)", "AvCmMsgSign(0x21,0x2100000)", "AvCmGetMsg(0x21,null,0x2000)",
                "AvCmGetMsg(0x21,buf,0x2000)", "AvCmCloseHandle(0x21,0x0)", "AvCmLogout(0x11,0x0)" }));

        // A failing step closes what was opened and leaves no signature.
        m_fake.setResult("AvCmMsgSign", 0xE82A0107);
        try {
            bound->SignByCont(&container, {}, "abc", signature, nullptr, {});
            QFAIL("signed");
        } catch (const ESignatureError& error) {
            QVERIFY(error.message().endsWith(QStringLiteral(" (AvCmMsgSign) 7")));
        }
        QVERIFY(signature.isEmpty());
        QCOMPARE(m_fake.calls().mid(m_fake.calls().size() - 2),
            (QStringList { "AvCmCloseHandle(0x21,0x0)", "AvCmLogout(0x11,0x0)" }));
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
        bound->SignStringArrayByCont(
            &container, {}, QStringLiteral("a@!@!@!bb@!@!@!ccc"), signatures, nullptr, {}, false);
        QStringList expected;
        for (const char* item : { "a", "bb", "ccc" })
            expected.append(
                QStringLiteral("420!!!") + QString::fromLatin1(("SIGNED:" + QByteArray(item)).toBase64()));
        QCOMPARE(signatures, expected.join(QStringLiteral("@!@!@!")));
        QCOMPARE(m_fake.count(QStringLiteral("AvCmLogin(0x0,0x0,0x1)")), 1);
        QCOMPARE(m_fake.count(QStringLiteral("AvCmOpenCertEnum(0x11,0x1,0x323,0x0,0x0,0x8000)")), 1);
        QCOMPARE(m_fake.count(QStringLiteral("AvCmCloseHandle(0x21,0x0)")), 3);
        QCOMPARE(m_fake.calls().last(), QStringLiteral("AvCmLogout(0x11,0x0)"));
    }

    // An attribute count beyond reason is refused before anything is read.
    void attributeCountChecked()
    {
        auto bound = boundComponent();
        const uint32_t certificate = m_fake.addAttributeCertificate("1.3.6.1.4.1.40346.1=11");
        m_fake.overrideAttributeCount(certificate, 0x7FFFFFFF);
        TCertInfo record;
        try {
            bound->ReadAvestAttributes(0x11, certificate, record);
            QFAIL("an absurd count was walked");
        } catch (const ESignatureError& error) {
            QVERIFY(error.message().contains(QStringLiteral("2147483647")));
        }
        QCOMPARE(m_fake.count(QStringLiteral("AvCmGetCertAttr(0x100,0x1042,0x0,null,0x0)")), 0);
    }
};

HV_TEST_MAIN(TestOutsideLibrary)
#include "tst_outsidelibrary.moc"
