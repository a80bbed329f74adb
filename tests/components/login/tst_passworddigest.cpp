// The digest a password sign-in sends: MD5 over the password's single-byte Cyrillic encoding.
#include "components/login/PasswordDigest.h"

#include "support/TestMain.h"

class TestPasswordDigest : public QObject {
    Q_OBJECT
private slots:
    void digest_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        // RFC 1321 test vectors.
        QTest::newRow("empty") << QString() << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("abc") << "abc"
                             << "900150983CD24FB0D6963F7D28E17F72";
        // Hashed from CP1251 bytes; the UTF-8 bytes would give 7649ADF607F09CDD65516E1BAF25F13B.
        QTest::newRow("cyrillic") << "Зерно 2026"
                                  << "17FF9BD471AF4AEDA938F6A9257C2DCA";
        QTest::newRow("yo and numero sign") << "ёЁ№"
                                            << "093E2915F163556D80C0CA0F54575D97";
        // A character the code page cannot hold counts as "?".
        QTest::newRow("unmappable") << "日"
                                    << "D1457B72C3FB323A2671125AEF3EAB5D";
    }

    void digest()
    {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        QCOMPARE(login::passwordDigest(password), digest);
    }
};

HV_TEST_MAIN(TestPasswordDigest)
#include "tst_passworddigest.moc"
