#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class QLibrary;

namespace platform::crypto {

// The entry points of the outside crypto library, as its vendor exports them. Handles and results
// are 32-bit; a result of 0 is success.
extern "C" {
using AvCmGetErrorInfoFn = uint32_t (*)(
    uint32_t session, uint32_t code, uint32_t language, char* text, uint32_t* length, uint32_t flags);
using AvCmCloseHandleFn = uint32_t (*)(uint32_t handle, uint32_t flags);
using AvCmInitFn = uint32_t (*)(uint32_t flags);
using AvCmLoginFn = uint32_t (*)(uint32_t reserved1, uint32_t reserved2, uint32_t* session, uint32_t flags);
using AvCmLogoutFn = uint32_t (*)(uint32_t session, uint32_t flags);
using AvCmOpenMsgFn
    = uint32_t (*)(uint32_t session, const void* data, uint32_t size, uint32_t* message, uint32_t flags);
using AvCmMsgSetAttributeFn = uint32_t (*)(uint32_t message, uint32_t attribute, const void* value,
    uint32_t reserved1, uint32_t reserved2, uint32_t flags);
using AvCmMsgSignFn = uint32_t (*)(uint32_t message, uint32_t flags);
using AvCmGetMsgFn = uint32_t (*)(uint32_t message, void* buffer, uint32_t* length, uint32_t flags);
using AvCmOpenCertEnumFn = uint32_t (*)(
    uint32_t session, uint32_t mode, const void* filter, uint32_t* enumeration, uint32_t flags);
using AvCmGetCertAttrFn = uint32_t (*)(uint32_t certificate, uint32_t attribute, const uint32_t* index,
    void* buffer, uint32_t* length, uint32_t flags);
using AvCmVerifyCertStatusFn = uint32_t (*)(uint32_t certificate, uint32_t mode, const void* parameters,
    uint32_t* status, uint32_t* second, uint32_t flags);
using AvCmEnumGetFn = uint32_t (*)(uint32_t enumeration, uint32_t* certificate, uint32_t flags);
using AvCmGetMsgParamFn
    = uint32_t (*)(uint32_t message, uint32_t parameter, void* buffer, uint32_t* length, uint32_t flags);
using AvCmGetMsgSignFn = uint32_t (*)(uint32_t message, uint32_t index, uint32_t* signature, uint32_t flags);
using AvCmFindCertBySignFn = uint32_t (*)(uint32_t signature, uint32_t* certificate, uint32_t flags);
using AvCmMsgVerifySignFn = uint32_t (*)(uint32_t message, uint32_t certificate, uint32_t flags);
using AvCmGetSignAttrFn = uint32_t (*)(
    uint32_t signature, uint32_t attribute, uint32_t index, void* buffer, uint32_t* length, uint32_t flags);
using AvCmSetMsgContentFn = uint32_t (*)(uint32_t message, const void* data, uint32_t size, uint32_t flags);
using AvCmImportFn = uint32_t (*)(uint32_t session, uint32_t kind, const void* data, uint32_t size,
    uint32_t reserved1, uint32_t reserved2, uint32_t flags);
}

// Filter of an enumeration of attribute certificates.
struct AvCmCertEnumFilter {
    uint32_t attributeType;
    uint32_t reserved;
    uint32_t message;
};

// Parameters of a status check of an attribute certificate.
struct AvCmCertStatusParameters {
    uint32_t kind;
    const uint32_t* value;
};

// Result codes with a fixed meaning.
inline constexpr uint32_t kAvCmNoMoreElements = 0xE82A0125;
inline constexpr uint32_t kAvCmNothingToEnumerate = 0xE82A0126;
inline constexpr uint32_t kAvCmErrorBase = 0xE82A0100;

// The twenty entry points, in the order they are bound.
struct AvCmEntryPoints {
    AvCmGetErrorInfoFn AvCmGetErrorInfo = nullptr;
    AvCmCloseHandleFn AvCmCloseHandle = nullptr;
    AvCmInitFn AvCmInit = nullptr;
    AvCmLoginFn AvCmLogin = nullptr;
    AvCmLogoutFn AvCmLogout = nullptr;
    AvCmOpenMsgFn AvCmOpenMsg = nullptr;
    AvCmMsgSetAttributeFn AvCmMsgSetAttribute = nullptr;
    AvCmMsgSignFn AvCmMsgSign = nullptr;
    AvCmGetMsgFn AvCmGetMsg = nullptr;
    AvCmOpenCertEnumFn AvCmOpenCertEnum = nullptr;
    AvCmGetCertAttrFn AvCmGetCertAttr = nullptr;
    AvCmVerifyCertStatusFn AvCmVerifyCertStatus = nullptr;
    AvCmEnumGetFn AvCmEnumGet = nullptr;
    AvCmGetMsgParamFn AvCmGetMsgParam = nullptr;
    AvCmGetMsgSignFn AvCmGetMsgSign = nullptr;
    AvCmFindCertBySignFn AvCmFindCertBySign = nullptr;
    AvCmMsgVerifySignFn AvCmMsgVerifySign = nullptr;
    AvCmGetSignAttrFn AvCmGetSignAttr = nullptr;
    AvCmSetMsgContentFn AvCmSetMsgContent = nullptr;
    AvCmImportFn AvCmImport = nullptr;
};

// The outside crypto library, loaded at run time and bound once per process. Every holder of a
// binding keeps it alive: the library is de-initialised and unloaded only when the last holder lets
// go, so one component's end never pulls the entry points from under another.
class OutsideCryptoLibrary {
public:
    enum class Outcome {
        Bound, // the library is loaded and initialised
        Absent, // no library of that name is installed
        Unusable, // it is installed but lacks an entry point, or its initialisation failed
        LoadFailed, // it is installed but could not be loaded
    };

    struct Binding {
        Outcome outcome = Outcome::Absent;
        std::shared_ptr<OutsideCryptoLibrary> library; // set when bound
        quint32 loadError = 0; // with LoadFailed: the code reported to the user
        QString loadErrorText; // with LoadFailed: the loader's own words
    };

    // Binds the library of that name (a file name or path, searched the platform's way), or hands
    // out the binding that is already live.
    static Binding bind(const QString& name);
    // Whether a binding is live in this process.
    static bool isBound();

    ~OutsideCryptoLibrary();
    OutsideCryptoLibrary(const OutsideCryptoLibrary&) = delete;
    OutsideCryptoLibrary& operator=(const OutsideCryptoLibrary&) = delete;

    const AvCmEntryPoints& entries() const { return m_entries; }
    QString fileName() const;

private:
    OutsideCryptoLibrary(std::unique_ptr<QLibrary> library, const AvCmEntryPoints& entries);

    std::unique_ptr<QLibrary> m_library;
    AvCmEntryPoints m_entries;
};

// The code reported for a library that exists but cannot be loaded (a bad image).
inline constexpr quint32 kLibraryBadImage = 193;

} // namespace platform::crypto
