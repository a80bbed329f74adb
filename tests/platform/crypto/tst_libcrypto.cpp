/*
 * Checks the table of libcrypto functions and the ossl wrappers that call through it. One test
 * compares the table's addresses with the linked functions, two make real calls, and the last
 * loads unsuitable libraries and expects a platform::Error that names them.
 */
#include "support/TestMain.h"

#include "platform/Error.h"
#include "platform/LibCrypto.h"

class TestLibCrypto : public QObject {
    Q_OBJECT
private slots:
    // This test links the library as well: the table must hold the very functions the process has.
    void everyFunctionIsTheLinkedOne()
    {
        const ossl::Functions& table = ossl::functions();
// HV_LIBCRYPTO_FUNCTIONS applies this macro to each name in its list, so a function added there is
// checked without a change here.
#define HV_CHECK_SAME(name) QVERIFY2(table.name == &::name, #name);
        HV_LIBCRYPTO_FUNCTIONS(HV_CHECK_SAME)
#undef HV_CHECK_SAME
    }

    void callsGoThroughWithTheirArgumentsAndResults()
    {
        const QByteArray text("abc");
        // EVP_MAX_MD_SIZE has room for any digest; the call sets length to the bytes really
        // written, 20 for SHA-1.
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        QCOMPARE(ossl::EVP_Digest(text.constData(), static_cast<size_t>(text.size()), digest, &length,
                     ossl::EVP_sha1(), nullptr),
            1);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(digest), static_cast<int>(length)).toHex(),
            QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    }

    // The elements come from the linked library and are freed through the table: one library.
    void stacksGoThroughTheTable()
    {
        STACK_OF(X509)* stack = ossl::newStack<STACK_OF(X509)>();
        QVERIFY(stack);
        X509* first = X509_new();
        X509* second = X509_new();
        // A push returns the new number of elements, hence 1 and then 2.
        QCOMPARE(ossl::stackPush(stack, first), 1);
        QCOMPARE(ossl::stackPush(stack, second), 2);
        QCOMPARE(ossl::stackSize(stack), 2);
        QCOMPARE(ossl::stackAt(stack, 1), second);
        // Frees both certificates and then the stack, so first and second must not be freed again.
        ossl::freeStackAndElements(stack, ossl::X509_free);
    }

    void aLibraryThatCannotBeUsedIsAnErrorWithItsName_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("context");
        // The two rows fail at different stages: the first file can't be opened, while the second
        // opens but doesn't have the functions.
        QTest::newRow("missing") << "libcrypto-absent.so.3"
                                 << "cannot load libcrypto-absent.so.3: ";
        QTest::newRow("lacks the functions") << "libc.so.6"
                                             << "libc.so.6 lacks ";
    }

    void aLibraryThatCannotBeUsedIsAnErrorWithItsName()
    {
        QFETCH(QString, library);
        QFETCH(QString, context);
        try {
            ossl::load(library.toLatin1().constData());
            QFAIL("loaded");
        } catch (const platform::Error& e) {
            QVERIFY2(e.message().startsWith(context), qPrintable(e.message()));
            QVERIFY2(e.message().size() > context.size(), "the loader's reason is missing");
        }
    }
};

HV_TEST_MAIN(TestLibCrypto)
#include "tst_libcrypto.moc"
