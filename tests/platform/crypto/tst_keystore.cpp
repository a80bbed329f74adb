/*
 * Tests how private keys and containers are read from a key store folder. Each test builds a store
 * on disk with TestKeyStore, opens the same folder with KeyStore, and checks the key, the
 * container's details or the error code. Qt Test runs init and cleanup around every data row, so
 * files broken by one row never reach the next. Success and failure share one table column because
 * raisedCode turns the exception into a number.
 */
#include "support/TestMain.h"

#include "platform/crypto/ECryptoError.h"
#include "platform/crypto/KeyStore.h"
#include "support/TempFolder.h"
#include "support/TestKeyStore.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>

using namespace platform::crypto;
using testsupport::TestKey;
using testsupport::TestKeyStore;

namespace {

// The code of the ECryptoError the call raises, 0 when it raises none.
template<typename Call> quint32 raisedCode(Call call)
{
    // Only ECryptoError is turned into a code. Another kind of exception passes through and fails
    // the test instead of looking like a refusal.
    try {
        call();
    } catch (const ECryptoError& error) {
        return error.ErrorCode;
    }
    return 0;
}

} // namespace

class TestKeyStoreFolder : public QObject {
    Q_OBJECT

    testsupport::TempFolder* m_temp = nullptr;
    // Valid only between init and cleanup, while m_temp points to a live folder.
    QString folder() const { return m_temp->filePath(QStringLiteral("keys")); }

private slots:
    void init() { m_temp = new testsupport::TempFolder; }
    void cleanup() { delete m_temp; }

    // The PIN opens an encrypted key; a wrong or missing one is the wrong-PIN error; the PIN's
    // bytes are wiped whatever happens.
    void privateKeys_data()
    {
        QTest::addColumn<QByteArray>("keyPin");
        QTest::addColumn<QByteArray>("givenPin");
        QTest::addColumn<quint32>("code");
        QTest::newRow("encrypted, right PIN") << QByteArray("1234") << QByteArray("1234") << 0u;
        QTest::newRow("encrypted, wrong PIN") << QByteArray("1234") << QByteArray("4321") << kWrongPin;
        QTest::newRow("encrypted, empty PIN") << QByteArray("1234") << QByteArray() << kWrongPin;
        // A key stored without encryption opens whatever PIN is given, and the given bytes must
        // still be wiped.
        QTest::newRow("plain key, any PIN") << QByteArray() << QByteArray("9999") << 0u;
    }

    void privateKeys()
    {
        QFETCH(QByteArray, keyPin);
        QFETCH(QByteArray, givenPin);
        QFETCH(quint32, code);
        TestKeyStore store(folder());
        store.addProvider(QStringLiteral("Software"), 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        const QString name
            = store.addContainer(QStringLiteral("p75"), QStringLiteral("c"), &key, nullptr, keyPin);
        QByteArray pin = givenPin;
        PrivateKey opened;
        // The lambda passes pin itself, so the check below sees what the call did to it, also when
        // the call raised. In that case opened was never assigned.
        QCOMPARE(raisedCode([&] { opened = KeyStore(folder()).privateKey(name, 75, pin); }), code);
        QVERIFY(pin.isEmpty());
        // EVP_PKEY_eq returns 1 for a match, but 0 or a negative number otherwise, so the result
        // is compared with 1 and not taken as a truth value.
        if (code == 0)
            QCOMPARE(EVP_PKEY_eq(opened.get(), key.get()), 1);
    }

    // Every way the store refuses, with the code the platform would give.
    void refusals_data()
    {
        // A breakage is a small command: the first word says what to touch, the rest says how.
        // "p75/c 0755" sets that mode on the container folder, and "type 80" asks for provider
        // type 80.
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<quint32>("code");
        QTest::newRow("store folder open to the group") << "store 0750" << kPermissionDenied;
        // 0705 opens the folder to others only, while 0750 above opens it to the group only, so
        // each half of the check is exercised alone.
        QTest::newRow("provider folder open to others") << "p75 0705" << kPermissionDenied;
        QTest::newRow("container folder open to others") << "p75/c 0755" << kPermissionDenied;
        QTest::newRow("key file readable by others") << "p75/c/key.pem 0644" << kPermissionDenied;
        QTest::newRow("provider list broken") << "providers.json" << kProviderTypeEntryBad;
        QTest::newRow("unknown container") << "name p75/missing" << kBadKeyset;
        // "p75/.." would resolve to the store folder itself. It must be refused with the same code
        // as a container that doesn't exist.
        QTest::newRow("container name climbing out") << "name p75/.." << kBadKeyset;
        QTest::newRow("unknown provider type") << "type 80" << kProviderTypeNotDefined;
        // A missing key file and an unreadable one are different errors: the container has no key,
        // or it has a bad one.
        QTest::newRow("no key") << "p75/c/key.pem gone" << kNoKey;
        QTest::newRow("no key in the key file") << "p75/c/key.pem garbage" << kBadKey;
    }

    void refusals()
    {
        QFETCH(QString, breakage);
        QFETCH(quint32, code);
        TestKeyStore store(folder());
        store.addProvider(QStringLiteral("Software"), 75, QStringLiteral("p75"));
        const TestKey key = TestKey::generate();
        QString name = store.addContainer(QStringLiteral("p75"), QStringLiteral("c"), &key);
        quint32 type = 75;
        // For "providers.json" there is no second word, so how is empty.
        const QString what = breakage.section(QLatin1Char(' '), 0, 0);
        const QString how = breakage.section(QLatin1Char(' '), 1);
        // The special words are tested first; what is left is a path inside the store, with a mode
        // to set on it. Modes are parsed in base 8, since "0750" read as decimal would set quite
        // different bits. The empty path stands for the store folder.
        if (what == QLatin1String("store"))
            store.setMode({}, how.toInt(nullptr, 8));
        else if (what == QLatin1String("providers.json"))
            store.writeFile(what, "{ not json");
        else if (what == QLatin1String("name"))
            name = how;
        else if (what == QLatin1String("type"))
            type = how.toUInt();
        else if (how == QLatin1String("gone"))
            QFile::remove(QDir(folder()).filePath(what));
        else if (how == QLatin1String("garbage"))
            store.writeFile(what, "garbage");
        else
            store.setMode(what, how.toInt(nullptr, 8));

        QByteArray pin;
        QCOMPARE(raisedCode([&] { KeyStore(folder()).privateKey(name, type, pin); }), code);
        // raisedCode keeps only the number, so the permission rows make the call again to look at
        // the message. The mode on disk is unchanged, so the refusal repeats.
        if (code == kPermissionDenied) {
            try {
                KeyStore(folder()).privateKey(name, type, pin);
            } catch (const ECryptoError& error) {
                QVERIFY(error.message().contains(QStringLiteral("доступен не только его владельцу")));
                QCOMPARE(error.ErrorMessage, QStringLiteral("NTE_PERM"));
            }
        }
    }

    // Containers by their full names, a short name resolving to the type's first provider.
    void containers()
    {
        TestKeyStore store(folder());
        store.addProvider(QStringLiteral("First"), 75, QStringLiteral("a"));
        store.addProvider(QStringLiteral("Second"), 75, QStringLiteral("b"));
        const TestKey key = TestKey::generate();
        // This container has a key with key spec 1, while b/y below is made without a key.
        store.addContainer(QStringLiteral("a"), QStringLiteral("x"), &key, nullptr, {}, 1);
        store.addContainer(QStringLiteral("b"), QStringLiteral("y"), nullptr);
        const KeyStore keys(folder());
        // The list for the type holds a/x and leaves out b/y, though b/y can be opened by its full
        // name below.
        QCOMPARE(keys.containerNames(75), QStringList { "a/x" });
        QCOMPARE(keys.openContainer(QStringLiteral("x"), 75).providerName, QStringLiteral("First"));
        const ContainerContents second = keys.openContainer(QStringLiteral("b/y"), 75);
        QCOMPARE(second.providerName, QStringLiteral("Second"));
        // A container without a key still opens and reports key spec 0.
        QCOMPARE(second.keySpec, 0u);
        QCOMPARE(keys.openContainer(QStringLiteral("a/x"), 75).keySpec, kKeyExchange);
        // A type without a provider raises; it doesn't give an empty list.
        QCOMPARE(raisedCode([&] { keys.containerNames(76); }), kProviderTypeNotDefined);
    }
};

HV_TEST_MAIN(TestKeyStoreFolder)
#include "tst_keystore.moc"
