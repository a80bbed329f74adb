// No copy of a password, or of the digest that stands for it, is left in memory given back to the
// allocator: this test binary replaces free() and realloc() and looks into every block given back
// while a password is handled.
#include "components/cryptoservice/pkxRequestsCreator.h"
#include "components/login/PasswordDigest.h"
#include "platform/Cp1251.h"
#include "platform/Secret.h"

#include "support/PeakMemory.h" // HV_ADDRESS_SANITIZER
#include "support/TestMain.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

// A sanitizer's runtime owns the allocator: free() cannot be replaced beside it.
#if defined(HV_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define HV_SANITIZER_ALLOCATOR 1
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif

namespace {

std::atomic<bool> g_scanning { false };
std::atomic<int> g_found { 0 };
std::vector<std::string>* g_needles = nullptr; // set before scanning starts, kept until it ends

void scan(const void* block)
{
    if (!block || !g_scanning.load())
        return;
    const char* bytes = static_cast<const char*>(block);
    const size_t size = malloc_usable_size(const_cast<void*>(block));
    for (const std::string& needle : *g_needles)
        if (std::search(bytes, bytes + size, needle.begin(), needle.end()) != bytes + size)
            g_found.fetch_add(1);
}

} // namespace

#ifndef HV_SANITIZER_ALLOCATOR
extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);

void free(void* block)
{
    scan(block);
    __libc_free(block);
}

// Always moves the block, so that what it held is looked into as every other freed block is.
void* realloc(void* block, size_t size)
{
    if (!block)
        return __libc_malloc(size);
    if (size == 0) {
        free(block);
        return nullptr;
    }
    void* moved = __libc_malloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(size, malloc_usable_size(block)));
    free(block);
    return moved;
}
}
#endif

namespace {

std::string bytesOf(const QByteArray& bytes)
{
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string utf16Of(const QString& text)
{
    return std::string(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * 2);
}

// Every form the password and its digest take on the way: UTF-16, UTF-8, the code page, the raw
// digest and its text.
std::vector<std::string> formsOf(const QString& password)
{
    const QByteArray digest = QCryptographicHash::hash(platform::toCp1251(password), QCryptographicHash::Md5);
    const QString digestText = QString::fromLatin1(digest.toHex().toUpper());
    return { utf16Of(password), bytesOf(password.toUtf8()), bytesOf(platform::toCp1251(password)),
        bytesOf(digest), bytesOf(digestText.toLatin1()), utf16Of(digestText) };
}

// Runs `work` while freed blocks are looked into; returns how many held a form of the password.
template<typename Work> int foundInFreedBlocks(const QString& password, Work work)
{
    std::vector<std::string> needles = formsOf(password);
    g_needles = &needles;
    g_found = 0;
    g_scanning = true;
    work();
    g_scanning = false;
    g_needles = nullptr;
    return g_found.load();
}

const QString kPassword = QStringLiteral("Пароль-секрет-7391");

} // namespace

class TestSecretsInFreedMemory : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (kSanitizerAllocator)
            QSKIP("a sanitizer owns the allocator");
    }

    // The scan sees a copy that is freed without being wiped.
    void anUnwipedCopyIsFound()
    {
        const int found = foundInFreedBlocks(kPassword, [] {
            QByteArray copy = kPassword.toUtf8();
            copy.clear();
        });
        QVERIFY(found > 0);
    }

    void codePageConversions()
    {
        const int found = foundInFreedBlocks(kPassword, [] {
            QByteArray bytes = platform::toCp1251(kPassword);
            QString back = platform::fromCp1251(bytes);
            QString kept = platform::keptByCp1251(kPassword);
            platform::wipe(bytes);
            platform::wipe(back);
            platform::wipe(kept);
        });
        QCOMPARE(found, 0);
    }

    void passwordDigest()
    {
        const int found = foundInFreedBlocks(kPassword, [] {
            QString digest = login::passwordDigest(kPassword);
            platform::wipe(digest);
        });
        QCOMPARE(found, 0);
    }

    void cryptoServiceSignRequest()
    {
        const int found = foundInFreedBlocks(kPassword, [] {
            cryptoservice::TRequestsCreatorForCS creator;
            creator.CreateBufForSignString(QStringLiteral("A1:B2"), kPassword,
                QDateTime(QDate(2026, 12, 17), QTime(9, 3, 5), Qt::UTC), QStringLiteral("PGxvdC8+"));
        });
        QCOMPARE(found, 0);
    }
};

HV_TEST_MAIN(TestSecretsInFreedMemory)
#include "tst_secretsinfreedmemory.moc"
