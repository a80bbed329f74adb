// A stand-in for the outside crypto library: it exports the library's entry points, records every
// call in a log and answers from a small script, so tests can bind it exactly as the program binds
// the real one. Control functions (prefixed fakeAv) let a test script results and read the log.
//
// Verification is real: a signed message is parsed as a detached CMS signature, its signature is
// checked over the content set on it and the signer's chain against the roots a test trusted (and,
// when a revocation check is asked for, the revocation lists it added), all with OpenSSL.
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// C linkage keeps the names unmangled, so they can be looked up by name, and default visibility
// exports them even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Attribute {
    std::string oid;
    std::string value;
};

// Makes a deleter type out of a free function. It has no state, so the smart pointers below need
// no stored function pointer, and unique_ptr skips the call for null.
template<typename T, void (*Free)(T*)> struct Freer {
    void operator()(T* object) const { Free(object); }
};
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Freer<CMS_ContentInfo, CMS_ContentInfo_free>>;
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using CrlPtr = std::unique_ptr<X509_CRL, Freer<X509_CRL, X509_CRL_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX, X509_STORE_CTX_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

// Freer needs a function with one argument, while sk_X509_pop_free takes two. This releases each
// certificate's reference as well as the stack itself.
void freeCertificates(STACK_OF(X509) * certificates)
{
    sk_X509_pop_free(certificates, X509_free);
}
using CertificatesPtr = std::unique_ptr<STACK_OF(X509), Freer<STACK_OF(X509), freeCertificates>>;

// Everything the control functions script and the entry points read or change. There is one
// instance for the process, so tests have to reset it between cases.
struct State {
    // Taken once by each exported function. It is not recursive, so the internal helpers rely on
    // the caller holding it and must not lock it again.
    std::mutex mutex;
    std::string log;
    // Keyed by function name, or by name and step; a missing key means success.
    std::map<std::string, uint32_t> results;
    std::string errorText = "fake library error";
    std::vector<std::vector<Attribute>> attributeCertificates;
    // Grows together with attributeCertificates, so one index serves both; UINT32_MAX marks a
    // certificate without an override.
    std::vector<uint32_t> countOverride; // per attribute certificate, when set
    // Holds the data to sign after a plain open, or the detached content of a signed message once
    // AvCmSetMsgContent has supplied it.
    std::string content;
    // Index of the next attribute certificate to hand out; all enumerations share it, so opening
    // another one restarts it.
    size_t enumPosition = 0;
    // Handles handed out and not yet closed, and closes of handles that were not open.
    std::set<uint32_t> openHandles;
    // A vector and not a set, so that repeated stray closes of one handle are all reported.
    std::vector<uint32_t> strayCloses;
    // Verification: the signed message opened, the signer's certificate found in it, the trusted
    // roots and the revocation lists.
    CmsPtr signedMessage;
    // Borrowed, not owned: it dangles once `carried` is released, so resetting the stack must go
    // with clearing or reassigning this pointer.
    X509* signer = nullptr; // one of `carried`
    CertificatesPtr carried;
    std::vector<X509Ptr> roots;
    std::vector<CrlPtr> crls;
};

// Built on first use, so it is ready even for a call made while other static objects are still
// being initialised.
State& state()
{
    static State s;
    return s;
}

// Handles are fixed numbers, one for each kind of object, which lets tests predict log lines. As a
// consequence, only one message and one signature exist at a time.
constexpr uint32_t kSession = 0x11;
constexpr uint32_t kMessage = 0x21;
constexpr uint32_t kEnumeration = 0x31;
constexpr uint32_t kSignature = 0x41;
constexpr uint32_t kSignerCertificate = 0x51;
// Attribute certificates are numbered upwards from here: the third one added has handle 0x102.
constexpr uint32_t kFirstAttributeCertificate = 0x100;
// Reported when an enumeration that did open runs out; a store empty from the start gives the next
// code already at opening.
constexpr uint32_t kNoMoreElements = 0xE82A0125;
constexpr uint32_t kNothingToEnumerate = 0xE82A0126;

// This library's own failures of verification, each with its text.
constexpr uint32_t kNotASignedMessage = 0xE82A0131;
constexpr uint32_t kNoSigner = 0xE82A0132;
constexpr uint32_t kSignerCertificateMissing = 0xE82A0133;
constexpr uint32_t kSignatureMismatch = 0xE82A0134;
constexpr uint32_t kSignerNotTrusted = 0xE82A0135;
constexpr uint32_t kSignerRevoked = 0xE82A0136;
constexpr uint32_t kBadHandle = 0xE82A0110;
constexpr uint32_t kBufferTooSmall = 0xE82A0104;
// Bit in the flags of AvCmMsgVerifySign that asks for the revocation lists to be consulted.
constexpr uint32_t kRevocationCheck = 0x8000000;

// Gives null for a code without a text of its own, which makes AvCmGetErrorInfo fall back to the
// scripted error text.
const char* ownText(uint32_t code)
{
    switch (code) {
    case kNotASignedMessage: return "Данные не являются подписанным сообщением";
    case kNoSigner: return "В сообщении нет подписи";
    case kSignerCertificateMissing: return "Сертификат подписчика не найден";
    case kSignatureMismatch: return "Подпись не соответствует данным";
    case kSignerNotTrusted: return "Сертификат подписчика не заверен доверенным издателем";
    case kSignerRevoked: return "Сертификат подписчика отозван";
    default: return nullptr;
    }
}

// Records the call and gives its scripted result (0 when none). A two-step call may be scripted
// for one of its steps alone: "<name>.size" for the size query, "<name>.data" for the copy.
uint32_t called(const std::string& line, const char* name, const char* step = nullptr)
{
    State& s = state();
    // The line is logged before the result is looked up, so calls scripted to fail appear in the
    // log too.
    s.log += line + "\n";
    // The step's entry wins over the plain name. With "AvCmGetCertAttr.data" set to 5 and nothing
    // else, the size query returns 0 and the copy returns 5.
    auto scripted = step ? s.results.find(std::string(name) + "." + step) : s.results.end();
    if (scripted == s.results.end())
        scripted = s.results.find(name);
    return scripted == s.results.end() ? 0 : scripted->second;
}

// Hands a handle out: it is open until closed.
uint32_t handOut(uint32_t handle, uint32_t* out)
{
    // The set holds a handle once however often it is given out, so a single close balances
    // repeated handouts and a second close counts as stray.
    state().openHandles.insert(handle);
    *out = handle;
    // The zero lets an entry point return this call directly as its own success.
    return 0;
}

std::string hex(uint32_t value)
{
    // The longest result, such as "0xE82A0125", takes 10 characters and a terminating zero, so 16
    // bytes suffice.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Joins the values with commas and no spaces: 0x11, 0 and 0x200 become "0x11,0x0,0x200". Tests
// that compare log lines depend on this exact form.
std::string args(std::initializer_list<uint32_t> values)
{
    std::string text;
    for (const uint32_t value : values)
        text += (text.empty() ? "" : ",") + hex(value);
    return text;
}

// Size query with a null buffer, then the copy; the length counts the terminating zero.
uint32_t giveText(const std::string& text, void* buffer, uint32_t* length)
{
    // The text "abc" needs 4 bytes.
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (!buffer) {
        *length = needed;
        return 0;
    }
    // A short buffer is refused before anything is written, and the length keeps the caller's
    // value.
    if (*length < needed)
        return kBufferTooSmall;
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return 0;
}

// Size query with a null buffer, then the copy; binary data has no terminating zero.
uint32_t giveBytes(const unsigned char* data, size_t size, void* buffer, uint32_t* length)
{
    // Without a buffer only the length is reported; with one, a capacity below the size fails
    // before either output changes.
    if (buffer) {
        if (*length < size)
            return kBufferTooSmall;
        std::memcpy(buffer, data, size);
    }
    *length = static_cast<uint32_t>(size);
    return 0;
}

// The result belongs to the message and must not be freed or kept beyond it. It is null for a
// message without signers.
CMS_SignerInfo* firstSignerInfo(CMS_ContentInfo* message)
{
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(message);
    return signers && sk_CMS_SignerInfo_num(signers) > 0 ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
}

// The signer's certificate chained to a trusted root; with `revocation`, it is looked up in the
// revocation lists, and without a current list of its issuer the check fails.
uint32_t checkSignerChain(State& s, bool revocation)
{
    // The store is built anew for each check, so it reflects the roots and lists added so far. It
    // takes its own references, and the state keeps its objects.
    const StorePtr store(X509_STORE_new());
    for (const X509Ptr& root : s.roots)
        X509_STORE_add_cert(store.get(), root.get());
    if (revocation) {
        for (const CrlPtr& crl : s.crls)
            X509_STORE_add_crl(store.get(), crl.get());
        // The lists have no effect without this flag. It checks the signer's certificate alone,
        // not the issuers above it.
        X509_STORE_set_flags(store.get(), X509_V_FLAG_CRL_CHECK);
    }
    const StoreContextPtr context(X509_STORE_CTX_new());
    // The certificates carried in the message may help to build the chain, but they do not count
    // as roots; the chain has to end in one from the store.
    if (!X509_STORE_CTX_init(context.get(), store.get(), s.signer, s.carried.get()))
        return kSignerNotTrusted;
    const int verified = X509_verify_cert(context.get());
    // The reason is read from the context below and not from OpenSSL's error queue, so clearing
    // the queue loses nothing and leaves no entries for later calls on this thread.
    ERR_clear_error();
    if (verified == 1)
        return 0;
    // Only revocation has a code of its own. An expired certificate, an unknown issuer or a
    // missing revocation list all end as kSignerNotTrusted.
    return X509_STORE_CTX_get_error(context.get()) == X509_V_ERR_CERT_REVOKED ? kSignerRevoked
                                                                              : kSignerNotTrusted;
}

} // namespace

// ---- control ----

EXPORT void fakeAvReset()
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.log.clear();
    s.results.clear();
    s.errorText = "fake library error";
    s.attributeCertificates.clear();
    s.countOverride.clear();
    s.content.clear();
    s.enumPosition = 0;
    s.openHandles.clear();
    s.strayCloses.clear();
    // The signer points into `carried`, so the two are dropped together.
    s.signer = nullptr;
    s.carried.reset();
    s.signedMessage.reset();
    s.roots.clear();
    s.crls.clear();
}

// The log: one line per call, "Name(arguments)".
EXPORT const char* fakeAvLog()
{
    // The caller gets a pointer into a copy owned by its thread. It outlives the lock, but the
    // next call on the same thread overwrites it.
    static thread_local std::string copy;
    State& s = state();
    const std::lock_guard lock(s.mutex);
    copy = s.log;
    return copy.c_str();
}

// The result applies to each later call until it is replaced or reset. A zero is useful too:
// "<name>.size" set to 0 lets the size query succeed while the plain name is scripted to fail.
EXPORT void fakeAvSetResult(const char* function, uint32_t result)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.results[function] = result;
}

EXPORT void fakeAvSetErrorText(const char* text)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.errorText = text;
}

// The handles still open, then "stray" and the handles closed without being open; "" when all is well.
EXPORT const char* fakeAvHandleFaults()
{
    static thread_local std::string copy;
    State& s = state();
    const std::lock_guard lock(s.mutex);
    copy.clear();
    // Handles come out in ascending order. With 0x11 and 0x21 open and a stray close of 0x31, the
    // text is "0x11 0x21 stray 0x31".
    for (const uint32_t handle : s.openHandles)
        copy += (copy.empty() ? "" : " ") + hex(handle);
    if (!s.strayCloses.empty()) {
        copy += copy.empty() ? "stray" : " stray";
        for (const uint32_t handle : s.strayCloses)
            copy += " " + hex(handle);
    }
    return copy.c_str();
}

// Trusts a root certificate (DER) in signature verification. Returns false when it does not parse.
EXPORT bool fakeAvTrustRoot(const unsigned char* der, uint32_t size)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // d2i_X509 advances the pointer it is given, so it works on a copy.
    const unsigned char* at = der;
    X509Ptr root(d2i_X509(nullptr, &at, size));
    if (!root)
        return false;
    s.roots.push_back(std::move(root));
    return true;
}

// Adds a revocation list (DER), consulted when a verification asks for a revocation check.
EXPORT bool fakeAvAddRevocationList(const unsigned char* der, uint32_t size)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const unsigned char* at = der;
    CrlPtr crl(d2i_X509_CRL(nullptr, &at, size));
    if (!crl)
        return false;
    s.crls.push_back(std::move(crl));
    return true;
}

// Adds an attribute certificate to the session's store; `attributes` holds "oid=value" lines
// separated by "\n". Returns its handle.
EXPORT uint32_t fakeAvAddAttributeCertificate(const char* attributes)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    std::vector<Attribute> list;
    std::string rest = attributes;
    // Takes one line per round and splits it at its first "=". From "1.2=a=b\nnote\n" comes one
    // attribute, 1.2 with the value "a=b": "note" has no "=" and is skipped, and the final line
    // break adds nothing.
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            list.push_back({ line.substr(0, equals), line.substr(equals + 1) });
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    s.attributeCertificates.push_back(list);
    // Added along with the certificate to keep both vectors the same length.
    s.countOverride.push_back(UINT32_MAX);
    // The handle does not count as open yet; that happens when AvCmEnumGet hands it out.
    return kFirstAttributeCertificate + static_cast<uint32_t>(s.attributeCertificates.size() - 1);
}

// Makes the attribute count of a certificate report `count` whatever it holds.
EXPORT void fakeAvOverrideAttributeCount(uint32_t certificate, uint32_t count)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The handle must come from fakeAvAddAttributeCertificate; at() throws for any other. A count
    // of UINT32_MAX restores the real number.
    s.countOverride.at(certificate - kFirstAttributeCertificate) = count;
}

// ---- the library's entry points ----

EXPORT uint32_t AvCmGetErrorInfo(
    uint32_t session, uint32_t code, uint32_t language, char* text, uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The log shows "buf" or "null" in place of the pointer, which separates the size query from
    // the copy and keeps lines equal from run to run.
    const uint32_t result = called("AvCmGetErrorInfo(" + args({ session, code, language }) + ","
            + (text ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetErrorInfo");
    if (result != 0)
        return result;
    // A verification failure is explained by its fixed text even when a test has scripted another
    // error text.
    const char* own = ownText(code);
    return giveText(own ? own : s.errorText, text, length);
}

EXPORT uint32_t AvCmCloseHandle(uint32_t handle, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The handle is dropped before the scripted result is looked up, so a close that is made to
    // fail still counts as a close.
    if (s.openHandles.erase(handle) == 0)
        s.strayCloses.push_back(handle);
    return called("AvCmCloseHandle(" + args({ handle, flags }) + ")", "AvCmCloseHandle");
}

EXPORT uint32_t AvCmInit(uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called("AvCmInit(" + args({ flags }) + ")", "AvCmInit");
}

EXPORT uint32_t AvCmLogin(uint32_t reserved1, uint32_t reserved2, uint32_t* session, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    const uint32_t result = called("AvCmLogin(" + args({ reserved1, reserved2, flags }) + ")", "AvCmLogin");
    // A scripted failure leaves the output untouched and opens no handle, so the caller has
    // nothing to log out of.
    return result != 0 ? result : handOut(kSession, session);
}

EXPORT uint32_t AvCmLogout(uint32_t session, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The session sits in the same set as the other handles, so a forgotten logout shows up in
    // fakeAvHandleFaults as 0x11.
    if (s.openHandles.erase(session) == 0)
        s.strayCloses.push_back(session);
    return called("AvCmLogout(" + args({ session, flags }) + ")", "AvCmLogout");
}

EXPORT uint32_t AvCmOpenMsg(
    uint32_t session, const void* data, uint32_t size, uint32_t* message, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result = called("AvCmOpenMsg(" + args({ session, size, flags }) + ")", "AvCmOpenMsg");
    if (result != 0)
        return result;
    // Exactly this flags value opens a signed message for verification; with any other value the
    // data is plain content to be signed.
    if (flags == 0x200) {
        // A signed message: the content comes separately.
        const unsigned char* at = static_cast<const unsigned char*>(data);
        // The previous message's signer and certificates go first, so a failed parse cannot leave
        // them paired with the new message.
        s.signer = nullptr;
        s.carried.reset();
        s.signedMessage.reset(d2i_CMS_ContentInfo(nullptr, &at, size));
        // Other CMS types, such as enveloped data, parse as well, but they hold no signature to
        // verify and are refused like unreadable bytes.
        if (s.signedMessage && OBJ_obj2nid(CMS_get0_type(s.signedMessage.get())) != NID_pkcs7_signed)
            s.signedMessage.reset();
        if (!s.signedMessage)
            return kNotASignedMessage;
        // Until AvCmSetMsgContent supplies the content, verification would run over empty data.
        s.content.clear();
    } else {
        s.content.assign(static_cast<const char*>(data), size);
    }
    return handOut(kMessage, message);
}

EXPORT uint32_t AvCmMsgSetAttribute(uint32_t message, uint32_t attribute, const void* value,
    uint32_t reserved1, uint32_t reserved2, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    // The value is read as a pointer to a handle, and the log gets the handle itself, or 0x0 for
    // null. Nothing is stored.
    const uint32_t handle = value ? *static_cast<const uint32_t*>(value) : 0;
    return called(
        "AvCmMsgSetAttribute(" + args({ message, attribute, handle, reserved1, reserved2, flags }) + ")",
        "AvCmMsgSetAttribute");
}

EXPORT uint32_t AvCmMsgSign(uint32_t message, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    // Signing leaves only its log line and result; AvCmGetMsg builds the signed form from the
    // content alone.
    return called("AvCmMsgSign(" + args({ message, flags }) + ")", "AvCmMsgSign");
}

EXPORT uint32_t AvCmGetMsg(uint32_t message, void* buffer, uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result
        = called("AvCmGetMsg(" + args({ message }) + "," + (buffer ? "buf" : "null") + "," + hex(flags) + ")",
            "AvCmGetMsg");
    if (result != 0)
        return result;
    // A readable marker takes the place of a real signature: "abc" comes back as "SIGNED:abc", 10
    // bytes, with no terminating zero counted.
    const std::string signedMessage = "SIGNED:" + s.content;
    if (buffer) {
        if (*length < signedMessage.size())
            return kBufferTooSmall;
        std::memcpy(buffer, signedMessage.data(), signedMessage.size());
    }
    *length = static_cast<uint32_t>(signedMessage.size());
    return 0;
}

EXPORT uint32_t AvCmOpenCertEnum(
    uint32_t session, uint32_t mode, const void* filter, uint32_t* enumeration, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // The filter must point to at least three 32-bit values. They are logged but select nothing:
    // the enumeration covers all attribute certificates added.
    const uint32_t* f = static_cast<const uint32_t*>(filter);
    const uint32_t result = called(
        "AvCmOpenCertEnum(" + args({ session, mode, f[0], f[1], f[2], flags }) + ")", "AvCmOpenCertEnum");
    if (result != 0)
        return result;
    // No handle is given out here, so the caller must not close one.
    if (s.attributeCertificates.empty())
        return kNothingToEnumerate;
    s.enumPosition = 0;
    return handOut(kEnumeration, enumeration);
}

EXPORT uint32_t AvCmGetCertAttr(uint32_t certificate, uint32_t attribute, const uint32_t* index, void* buffer,
    uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    // A null index is read, and logged, as 0.
    const uint32_t at = index ? *index : 0;
    const uint32_t result = called("AvCmGetCertAttr(" + args({ certificate, attribute, at }) + ","
            + (buffer ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetCertAttr", buffer ? "data" : "size");
    if (result != 0)
        return result;
    if (certificate == kSignerCertificate) {
        // The signer's certificate of the opened message: only its encoding is offered.
        if (!s.signer || !s.openHandles.count(kSignerCertificate))
            return kBadHandle;
        // Attribute 45 at index 0 gives the DER encoding; other requests on this certificate are
        // refused.
        if (attribute != 45 || at != 0)
            return 0xE82A0112;
        // With a null pointer i2d_X509 allocates the buffer itself, so it has to be released with
        // OPENSSL_free once the bytes are copied out.
        unsigned char* der = nullptr;
        const int size = i2d_X509(s.signer, &der);
        if (size <= 0)
            return kBadHandle;
        const uint32_t given = giveBytes(der, static_cast<size_t>(size), buffer, length);
        OPENSSL_free(der);
        return given;
    }
    // The subtraction is unsigned, so a handle below the first one wraps to a huge number (0x11
    // gives 0xFFFFFF11) and the single comparison rejects both ends.
    const size_t which = certificate - kFirstAttributeCertificate;
    if (which >= s.attributeCertificates.size())
        return kBadHandle;
    const std::vector<Attribute>& attributes = s.attributeCertificates[which];
    switch (attribute) {
    // The count is handed over as a 4-byte number, and a size query reports 4.
    case 804: {
        if (buffer) {
            // An override may exceed what is stored; reading an attribute beyond the real ones
            // then fails with 0xE82A0111.
            const uint32_t count = s.countOverride[which] != UINT32_MAX
                ? s.countOverride[which]
                : static_cast<uint32_t>(attributes.size());
            std::memcpy(buffer, &count, sizeof count);
        }
        *length = sizeof(uint32_t);
        return 0;
    }
    case 4162:
    case 4163:
        if (at >= attributes.size())
            return 0xE82A0111;
        // 4162 gives the identifier and 4163 the value of the same entry, so a caller pairs them
        // by using one index for both.
        return giveText(attribute == 4162 ? attributes[at].oid : attributes[at].value, buffer, length);
    default: return 0xE82A0112;
    }
}

EXPORT uint32_t AvCmVerifyCertStatus(uint32_t certificate, uint32_t mode, const void* parameters,
    uint32_t* status, uint32_t* second, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    // The parameters must point to at least one 32-bit value, which is logged. Both outputs are
    // zeroed even when the call is scripted to fail.
    const uint32_t* p = static_cast<const uint32_t*>(parameters);
    *status = 0;
    *second = 0;
    return called(
        "AvCmVerifyCertStatus(" + args({ certificate, mode, p[0], flags }) + ")", "AvCmVerifyCertStatus");
}

EXPORT uint32_t AvCmEnumGet(uint32_t enumeration, uint32_t* certificate, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result = called("AvCmEnumGet(" + args({ enumeration, flags }) + ")", "AvCmEnumGet");
    if (result != 0)
        return result;
    // This flag rewinds to the start. With two certificates, a call with 0x80 gives 0x100, the
    // next without it 0x101, and a third kNoMoreElements.
    if (flags == 0x80)
        s.enumPosition = 0;
    if (s.enumPosition >= s.attributeCertificates.size())
        return kNoMoreElements;
    return handOut(kFirstAttributeCertificate + static_cast<uint32_t>(s.enumPosition++), certificate);
}

EXPORT uint32_t AvCmGetMsgParam(uint32_t message, uint32_t parameter, void*, uint32_t*, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    // Only the log line and the scripted result matter here; the buffer and length stay untouched.
    return called("AvCmGetMsgParam(" + args({ message, parameter, flags }) + ")", "AvCmGetMsgParam");
}

EXPORT uint32_t AvCmGetMsgSign(uint32_t message, uint32_t index, uint32_t* signature, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result
        = called("AvCmGetMsgSign(" + args({ message, index, flags }) + ")", "AvCmGetMsgSign");
    if (result != 0)
        return result;
    // A signature can be taken only from a message opened with flags 0x200.
    if (message != kMessage || !s.signedMessage)
        return kBadHandle;
    // Only the first signer is offered; any other index is answered as if there were no signature.
    if (index != 0 || !firstSignerInfo(s.signedMessage.get()))
        return kNoSigner;
    return handOut(kSignature, signature);
}

EXPORT uint32_t AvCmFindCertBySign(uint32_t signature, uint32_t* certificate, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result
        = called("AvCmFindCertBySign(" + args({ signature, flags }) + ")", "AvCmFindCertBySign");
    if (result != 0)
        return result;
    if (signature != kSignature || !s.signedMessage)
        return kBadHandle;
    CMS_SignerInfo* signer = firstSignerInfo(s.signedMessage.get());
    // CMS_get1_certs returns a new stack with its own references, which `carried` releases later.
    // It is null when the message carries no certificates, and the loop then does not run.
    s.carried.reset(CMS_get1_certs(s.signedMessage.get()));
    for (int i = 0; s.carried && i < sk_X509_num(s.carried.get()); ++i)
        if (CMS_SignerInfo_cert_cmp(signer, sk_X509_value(s.carried.get(), i)) == 0) {
            // Verification and the reading of the encoding depend on this pointer, so this call
            // has to come before both.
            s.signer = sk_X509_value(s.carried.get(), i);
            return handOut(kSignerCertificate, certificate);
        }
    return kSignerCertificateMissing;
}

// The signature over the content set on the message, then the signer's chain.
EXPORT uint32_t AvCmMsgVerifySign(uint32_t message, uint32_t certificate, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result
        = called("AvCmMsgVerifySign(" + args({ message, certificate, flags }) + ")", "AvCmMsgVerifySign");
    if (result != 0)
        return result;
    // The signer is set by AvCmFindCertBySign, so the order is: open with 0x200, set the content,
    // get the signature, find its certificate, verify.
    if (message != kMessage || certificate != kSignerCertificate || !s.signedMessage || !s.signer)
        return kBadHandle;
    // The BIO reads the string in place without a copy, so the content must not change until
    // CMS_verify is done; the lock ensures that.
    const BioPtr content(BIO_new_mem_buf(s.content.data(), static_cast<int>(s.content.size())));
    CertificatesPtr signers(sk_X509_new_null());
    // The stack frees its certificates at the end, so it gets a duplicate and the original stays
    // with `carried`.
    sk_X509_push(signers.get(), X509_dup(s.signer));
    // CMS_NOINTERN admits only the certificate passed in as the signer's, and CMS_BINARY keeps
    // line ends as they are. The chain is left out here so that altered content and an unknown
    // issuer give different codes.
    const int verified = CMS_verify(s.signedMessage.get(), signers.get(), nullptr, content.get(), nullptr,
        CMS_BINARY | CMS_NOINTERN | CMS_NO_SIGNER_CERT_VERIFY);
    ERR_clear_error();
    if (verified != 1)
        return kSignatureMismatch;
    // Reached only with a matching signature, so for altered content signed by a revoked
    // certificate the mismatch is reported.
    return checkSignerChain(s, (flags & kRevocationCheck) != 0);
}

EXPORT uint32_t AvCmGetSignAttr(
    uint32_t signature, uint32_t attribute, uint32_t index, void* buffer, uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result = called("AvCmGetSignAttr(" + args({ signature, attribute, index }) + ","
            + (buffer ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetSignAttr", buffer ? "data" : "size");
    if (result != 0)
        return result;
    // The signature handle must still be open; reading after its close gives kBadHandle.
    if (signature != kSignature || !s.signedMessage || !s.openHandles.count(kSignature))
        return kBadHandle;
    if (attribute != 18)
        return 0xE82A0112;
    // The signature value of the signer.
    const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(firstSignerInfo(s.signedMessage.get()));
    // The bytes belong to the message and are copied out, so the caller's buffer stays valid after
    // the message is replaced.
    return giveBytes(
        ASN1_STRING_get0_data(value), static_cast<size_t>(ASN1_STRING_length(value)), buffer, length);
}

EXPORT uint32_t AvCmSetMsgContent(uint32_t message, const void* data, uint32_t size, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result
        = called("AvCmSetMsgContent(" + args({ message, size, flags }) + ")", "AvCmSetMsgContent");
    if (result != 0)
        return result;
    if (message != kMessage || !s.signedMessage)
        return kBadHandle;
    // Replaces the earlier content, so data supplied in pieces would leave only the last piece.
    s.content.assign(static_cast<const char*>(data), size);
    return 0;
}

#ifndef FAKE_AV_WITHOUT_IMPORT
// Built with FAKE_AV_WITHOUT_IMPORT, the library does not export this name at all, so a test can
// bind a library that lacks the function. Otherwise the call is logged with the data's size but
// not its bytes.
EXPORT uint32_t AvCmImport(uint32_t session, uint32_t kind, const void*, uint32_t size, uint32_t reserved1,
    uint32_t reserved2, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called(
        "AvCmImport(" + args({ session, kind, size, reserved1, reserved2, flags }) + ")", "AvCmImport");
}
#endif
