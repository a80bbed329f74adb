#include "support/TestMain.h"

#include "components/signature/zkrSSVCore.h"
#include "fakes/cryptoservice/FakeCryptoService.h"
#include "platform/Settings.h"
#include "platform/crypto/ECryptoError.h"
#include "support/LoopbackServer.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

using namespace signature;
using fakes::CryptoServiceReply;
using platform::Setting;
using platform::Settings;
using platform::crypto::ECryptoError;
using testsupport::CertificateSpec;
using testsupport::TestCa;
using testsupport::TestCertificate;
using testsupport::TestKey;
using testsupport::TestKeyStore;

namespace {

const QString kSoftware = QStringLiteral("Software Signing Provider");

QString serviceCertificateXml(const QString& id, const QString& commonName)
{
    return QStringLiteral("<Certificate><CertificateValidity><NotBefore>2024-01-15T08:00:00Z</NotBefore>"
                          "<NotAfter>2025-01-15T08:00:00Z</NotAfter></CertificateValidity>"
                          "<Subject><A Oid=\"2.5.4.3\">%2</A></Subject>"
                          "<Issuer><A Oid=\"2.5.4.3\">УЦ Биржи</A></Issuer>"
                          "<Extensions><A Oid=\"2.5.29.14\">%1</A></Extensions></Certificate>")
        .arg(id, commonName);
}

CryptoServiceReply serviceList(const QStringList& names)
{
    QString certificates;
    for (qsizetype i = 0; i < names.size(); ++i)
        certificates += serviceCertificateXml(QStringLiteral("ID%1").arg(i + 1), names.at(i));
    return CryptoServiceReply::document(0x61, QStringLiteral("privateKeysEnumeration"),
        QStringLiteral("<Certificates ValidAmount=\"%1\">").arg(names.size()) + certificates
            + QStringLiteral("</Certificates>"));
}

QStringList texts(const TContainerList& list)
{
    QStringList result;
    for (const TContainerListItem& item : list)
        result.append(item.Text);
    return result;
}

const TContainerInfo* find(const TContainerList& list, const QString& text)
{
    for (const TContainerListItem& item : list)
        if (item.Text == text)
            return &item.Info;
    return nullptr;
}

} // namespace

// The kinds of container a key store holds, one of each:
//   "p75/own"       key and its own certificate
//   "p75/bare"      key without certificate
//   "p75/linked"    key without certificate; the "MY" store holds a certificate linked to it
//   "p75/otherType" key without certificate; the "MY" store's certificate names another type
//   "p75/empty"     no key at all, but a certificate file
//   "p75/broken"    a key file that holds no key, and a certificate
class TestContainerList : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    fakes::FakeCryptoService* m_service = nullptr;
    TestCa m_ca { QStringLiteral("УЦ Биржи") };

    QString storeFolder() const { return m_temp->filePath(QStringLiteral("keys")); }

    TestCertificate certificate(const QString& commonName) const
    {
        return m_ca.issue(CertificateSpec::named(commonName).field("O", QStringLiteral("ООО Брокер")));
    }

    // A store with one container of each kind.
    TestKeyStore fullStore() const
    {
        TestKeyStore store(storeFolder());
        store.addProvider(kSoftware, 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        const TestCertificate own = certificate(QStringLiteral("Собственный"));
        store.addContainer(QStringLiteral("p75"), QStringLiteral("own"), &key, &own);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("bare"), &key);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("linked"), &key);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("otherType"), &key);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("empty"), nullptr, &own);
        store.addContainer(QStringLiteral("p75"), QStringLiteral("broken"), nullptr, &own);
        store.writeFile(QStringLiteral("p75/broken/key.pem"), "not a key");
        store.addStoreCertificate(QStringLiteral("linked"), certificate(QStringLiteral("Из хранилища")),
            QStringLiteral("p75/linked"), 75, kSoftware);
        store.addStoreCertificate(QStringLiteral("other"), certificate(QStringLiteral("Чужой тип")),
            QStringLiteral("p75/otherType"), 80, kSoftware);
        store.addStoreCertificate(QStringLiteral("unlinked"), certificate(QStringLiteral("Без ключа")));
        return store;
    }

    TContainerList listed(TSignContainerList filter)
    {
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        TContainerList list;
        component.GetContainerList(list, filter);
        return list;
    }

private slots:
    void init()
    {
        Settings::resetToDefaults();
        m_temp = new testsupport::TempFolder;
        m_service = new fakes::FakeCryptoService;
        m_service->start();
        Settings::set(Setting::CryptoServicePort, m_service->port());
        Settings::set(Setting::OutsideCryptoLibrary, QString());
    }

    void cleanup()
    {
        delete m_service;
        delete m_temp;
    }

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("with certificate") << int(coListWithCert) << QStringList { "p75/linked", "p75/own" };
        QTest::newRow("without certificate")
            << int(coListWithoutCert)
            << QStringList { "p75/bare", "p75/broken", "p75/empty", "p75/linked", "p75/otherType" };
        QTest::newRow("all") << int(coListAll)
                             << QStringList { "p75/bare", "p75/broken", "p75/empty", "p75/linked",
                                    "p75/otherType", "p75/own" };
        QTest::newRow("only container certificate")
            << int(coListOnlyContainerCert) << QStringList { "p75/own" };
    }

    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        fullStore();
        const TContainerList list = listed(static_cast<TSignContainerList>(filter));
        QCOMPARE(texts(list), expected);
    }

    // What each kind of container's record says.
    void records()
    {
        fullStore();
        const TContainerList list = listed(coListAll);

        const TContainerInfo* own = find(list, QStringLiteral("p75/own"));
        QVERIFY(own);
        QCOMPARE(own->FQCN, QStringLiteral("p75/own"));
        QCOMPARE(own->ContainerName, QStringLiteral("own"));
        QCOMPARE(own->ProviderName, kSoftware);
        QCOMPARE(own->ProviderType, 75u);
        QCOMPARE(own->KeySpecification, 2u);
        QVERIFY(own->IsPasswordSet);
        QVERIFY(own->IsCertInCont());
        QVERIFY(own->CertContName.startsWith(QStringLiteral("Собственный  (ООО Брокер) на период с ")));
        QVERIFY(own->CertData().IsAvailable);
        QCOMPARE(own->CertData().CertName, own->CertContName);
        QCOMPARE(own->CertData().CertEncodedSize, quint32(own->CertContData().size()));

        // The "MY" store's certificate stands in for the container's missing one.
        const TContainerInfo* linked = find(list, QStringLiteral("p75/linked"));
        QVERIFY(linked && !linked->IsCertInCont() && linked->IsCertInStor());
        QVERIFY(linked->CertData().CertName.startsWith(QStringLiteral("Из хранилища")));

        // A store certificate linked under another provider type is not taken.
        const TContainerInfo* otherType = find(list, QStringLiteral("p75/otherType"));
        QVERIFY(otherType && !otherType->CertData().IsAvailable);

        // Without a usable key no certificate is read, whatever the folder holds.
        for (const char* name : { "p75/empty", "p75/broken", "p75/bare" }) {
            const TContainerInfo* info = find(list, QLatin1String(name));
            QVERIFY(info);
            QVERIFY(!info->CertData().IsAvailable);
            QCOMPARE(info->KeySpecification, QByteArray(name) == "p75/bare" ? 2u : 1u);
        }
    }

    // Listing tells a key and its encryption by the key file's header line alone: what follows the
    // header is never read, so a key whose body is damaged is listed all the same (signing with it
    // then fails).
    void keyFileHeader_data()
    {
        QTest::addColumn<QByteArray>("keyFile"); // empty: the generated key
        QTest::addColumn<QByteArray>("pin");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("unencrypted key") << QByteArray() << QByteArray() << true << false;
        QTest::newRow("key encrypted with a PIN") << QByteArray() << QByteArray("1234") << true << true;
        QTest::newRow("header, damaged body")
            << QByteArray("-----BEGIN ENCRYPTED PRIVATE KEY-----\n\x01\x02not base64\n") << QByteArray()
            << true << true;
        QTest::newRow("a tool's text before the header")
            << QByteArray("Bag Attributes\n    localKeyID: 01\n-----BEGIN PRIVATE KEY-----\nAAAA\n")
            << QByteArray() << true << false;
        QTest::newRow("a certificate, no key")
            << QByteArray("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n") << QByteArray()
            << false << false;
        QTest::newRow("not PEM") << QByteArray("\x30\x82\x01\x00") << QByteArray() << false << false;
    }

    void keyFileHeader()
    {
        QFETCH(QByteArray, keyFile);
        QFETCH(QByteArray, pin);
        QFETCH(bool, hasKey);
        QFETCH(bool, encrypted);
        TestKeyStore store(storeFolder());
        store.addProvider(kSoftware, 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        const TestCertificate own = certificate(QStringLiteral("Собственный"));
        store.addContainer(QStringLiteral("p75"), QStringLiteral("c"), &key, &own, pin);
        if (!keyFile.isEmpty())
            store.writeFile(QStringLiteral("p75/c/key.pem"), keyFile);
        const TContainerList list = listed(coListAll);
        const TContainerInfo* info = find(list, QStringLiteral("p75/c"));
        QVERIFY(info);
        QCOMPARE(info->CertData().IsAvailable, hasKey);
        QCOMPARE(info->IsKeyEncrypted, encrypted);
    }

    // The crypto service's certificates follow the filtered containers under every filter.
    void serviceCertificates_data()
    {
        QTest::addColumn<int>("filter");
        QTest::newRow("with certificate") << int(coListWithCert);
        QTest::newRow("only container certificate") << int(coListOnlyContainerCert);
    }

    void serviceCertificates()
    {
        QFETCH(int, filter);
        TestKeyStore store(storeFolder());
        store.addProvider(kSoftware, 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        const TestCertificate own = certificate(QStringLiteral("Собственный"));
        store.addContainer(QStringLiteral("p75"), QStringLiteral("own"), &key, &own);
        m_service->script(serviceList({ QStringLiteral("Иванов"), QStringLiteral("Петров") }));

        const TContainerList list = listed(static_cast<TSignContainerList>(filter));
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).Text, QStringLiteral("p75/own"));
        const QString ivanov = QStringLiteral("Иванов на период с 15.01.2024 по 15.01.2025 УЦ Биржи");
        QCOMPARE(list.at(1).Text, ivanov);
        const TContainerInfo& service = list.at(1).Info;
        QCOMPARE(service.ContainerName, ivanov);
        QCOMPARE(service.FQCN, QStringLiteral("ID1"));
        QCOMPARE(service.ProviderType, ServiceProviderType);
        QCOMPARE(service.ProviderName, QStringLiteral("Contact"));
        QVERIFY(service.IsPasswordSet);
        QVERIFY(!service.CertData().IsAvailable);
        QCOMPARE(list.at(2).Info.FQCN, QStringLiteral("ID2"));
    }

    // Without providers and without the service the list is empty, and no error surfaces: a
    // missing store folder, a store without a provider list, a service that refuses.
    void nothingToList_data()
    {
        QTest::addColumn<bool>("makeFolder");
        QTest::newRow("missing folder") << false;
        QTest::newRow("empty folder") << true;
    }

    void nothingToList()
    {
        QFETCH(bool, makeFolder);
        if (makeFolder)
            TestKeyStore store(storeFolder());
        Settings::set(Setting::CryptoServicePort, testsupport::closedPort());
        QVERIFY(listed(coListAll).isEmpty());
    }

    // Providers of the standard types are never listed; a type-423 provider hides type 422; two
    // providers of one type list its containers once.
    void providerTypes()
    {
        TestKeyStore store(storeFolder());
        store.addProvider(QStringLiteral("Standard RSA"), 1, QStringLiteral("std"));
        store.addProvider(QStringLiteral("Bel 422"), 422, QStringLiteral("p422"));
        store.addProvider(QStringLiteral("Bel Pro 423"), 423, QStringLiteral("p423"));
        store.addProvider(kSoftware, 75, QStringLiteral("p75"));
        store.addProvider(QStringLiteral("Second of type 75"), 75, QStringLiteral("p75b"));
        for (const QString& provider : { QStringLiteral("std"), QStringLiteral("p422"),
                 QStringLiteral("p423"), QStringLiteral("p75"), QStringLiteral("p75b") })
            store.addContainer(provider, QStringLiteral("c"), nullptr);

        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        QCOMPARE(component.GetCryptoProvidersType(), (ArrayofProvidersType { 422, 423, 75, 75 }));
        QVERIFY(component.IsAvestBelProExists());
        QVERIFY(!component.IsAvestExists());
        TContainerList list;
        component.GetContainerList(list, coListAll);
        QCOMPARE(texts(list), (QStringList { "p423/c", "p75/c" }));
    }

    // A second call replaces the list.
    void secondCallReplaces()
    {
        fullStore();
        TSimpleSignVerify component { platform::crypto::KeyStore(storeFolder()) };
        TContainerList list;
        component.GetContainerList(list, coListAll);
        component.GetContainerList(list, coListOnlyContainerCert);
        QCOMPARE(texts(list), QStringList { "p75/own" });
    }

    // A store open to other users is refused with a message that names the path; a container
    // folder open to others ends its provider's listing without failing the list.
    void permissions()
    {
        TestKeyStore store = fullStore();
        store.setMode({}, 0755);
        try {
            listed(coListAll);
            QFAIL("a store open to others was used");
        } catch (const ECryptoError& error) {
            QCOMPARE(error.ErrorCode, 0x80090010u);
            QVERIFY(error.message().contains(storeFolder()));
            QVERIFY(error.message().contains(QStringLiteral("0700")));
        }
        store.setMode({}, 0700);
        store.setMode(QStringLiteral("p75/linked"), 0750);
        QCOMPARE(texts(listed(coListAll)), (QStringList { "p75/bare", "p75/broken", "p75/empty" }));
    }
};

HV_TEST_MAIN(TestContainerList)
#include "tst_containerlist.moc"
