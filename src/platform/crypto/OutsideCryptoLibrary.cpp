/*
 * Loads the outside crypto library at run time and shares one live binding among its holders.
 * bind() first asks a weak pointer for a live binding; only when there is none does it load the
 * file, resolve the entry points and initialise the library. The last holder to let go runs the
 * destructor, which de-initialises and unloads. One mutex covers all three: binding, the liveness
 * query and the teardown.
 */
#include "platform/crypto/OutsideCryptoLibrary.h"

#include <QLibrary>
#include <QRecursiveMutex>

namespace platform::crypto {
namespace {

// Recursive because the destructor takes it too: if building the shared pointer in bind() fails,
// the new object is destroyed on a thread that already holds the lock.
QRecursiveMutex& bindingMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

// Weak, so that this slot does not itself keep the library loaded.
std::weak_ptr<OutsideCryptoLibrary>& liveBinding()
{
    static std::weak_ptr<OutsideCryptoLibrary> binding;
    return binding;
}

// The loader reports a missing file, or a missing library it depends on, in these words; the
// platform reports both as "module not found", which is the quiet case.
bool isMissing(const QString& loaderText)
{
    return loaderText.contains(QLatin1String("No such file or directory"))
        || loaderText.contains(QLatin1String("not found"), Qt::CaseInsensitive);
}

template<typename Function> bool resolve(QLibrary& library, const char* name, Function& entry)
{
    entry = reinterpret_cast<Function>(library.resolve(name));
    return entry != nullptr;
}

bool resolveAll(QLibrary& library, AvCmEntryPoints& e)
{
    // Stops at the first name that is not exported and leaves the later entries null, so after a
    // false result the table must not be used.
    return resolve(library, "AvCmGetErrorInfo", e.AvCmGetErrorInfo)
        && resolve(library, "AvCmCloseHandle", e.AvCmCloseHandle) && resolve(library, "AvCmInit", e.AvCmInit)
        && resolve(library, "AvCmLogin", e.AvCmLogin) && resolve(library, "AvCmLogout", e.AvCmLogout)
        && resolve(library, "AvCmOpenMsg", e.AvCmOpenMsg)
        && resolve(library, "AvCmMsgSetAttribute", e.AvCmMsgSetAttribute)
        && resolve(library, "AvCmMsgSign", e.AvCmMsgSign) && resolve(library, "AvCmGetMsg", e.AvCmGetMsg)
        && resolve(library, "AvCmOpenCertEnum", e.AvCmOpenCertEnum)
        && resolve(library, "AvCmGetCertAttr", e.AvCmGetCertAttr)
        && resolve(library, "AvCmVerifyCertStatus", e.AvCmVerifyCertStatus)
        && resolve(library, "AvCmEnumGet", e.AvCmEnumGet)
        && resolve(library, "AvCmGetMsgParam", e.AvCmGetMsgParam)
        && resolve(library, "AvCmGetMsgSign", e.AvCmGetMsgSign)
        && resolve(library, "AvCmFindCertBySign", e.AvCmFindCertBySign)
        && resolve(library, "AvCmMsgVerifySign", e.AvCmMsgVerifySign)
        && resolve(library, "AvCmGetSignAttr", e.AvCmGetSignAttr)
        && resolve(library, "AvCmSetMsgContent", e.AvCmSetMsgContent)
        && resolve(library, "AvCmImport", e.AvCmImport);
}

} // namespace

OutsideCryptoLibrary::Binding OutsideCryptoLibrary::bind(const QString& name)
{
    const QMutexLocker lock(&bindingMutex());
    // A live binding is handed out whatever name was asked for, even an empty one.
    if (std::shared_ptr<OutsideCryptoLibrary> live = liveBinding().lock())
        return { Outcome::Bound, live, 0, {} };
    if (name.isEmpty())
        return { Outcome::Absent, nullptr, 0, {} };

    // QLibrary does not unload when it is destroyed, so each failure after load() must unload
    // explicitly.
    auto library = std::make_unique<QLibrary>(name);
    if (!library->load()) {
        const QString text = library->errorString();
        if (isMissing(text))
            return { Outcome::Absent, nullptr, 0, text };
        return { Outcome::LoadFailed, nullptr, kLibraryBadImage, text };
    }
    AvCmEntryPoints entries;
    // The order matters: AvCmInit may be called only once every entry has been resolved.
    if (!resolveAll(*library, entries) || entries.AvCmInit(1) != 0) {
        library->unload();
        return { Outcome::Unusable, nullptr, 0, {} };
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<OutsideCryptoLibrary> bound(new OutsideCryptoLibrary(std::move(library), entries));
    liveBinding() = bound;
    return { Outcome::Bound, bound, 0, {} };
}

bool OutsideCryptoLibrary::isBound()
{
    const QMutexLocker lock(&bindingMutex());
    return !liveBinding().expired();
}

OutsideCryptoLibrary::OutsideCryptoLibrary(std::unique_ptr<QLibrary> library, const AvCmEntryPoints& entries)
    : m_library(std::move(library))
    , m_entries(entries)
{
}

OutsideCryptoLibrary::~OutsideCryptoLibrary()
{
    // A bind() that starts now waits until the library is really gone, then loads it afresh.
    const QMutexLocker lock(&bindingMutex());
    // De-initialisation is code inside the library, so it must run before unload().
    m_entries.AvCmInit(2);
    m_entries = {};
    m_library->unload();
}

QString OutsideCryptoLibrary::fileName() const
{
    return m_library->fileName();
}

} // namespace platform::crypto
