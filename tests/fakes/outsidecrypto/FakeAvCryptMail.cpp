// A stand-in for the outside crypto library: it exports the library's entry points, records every
// call in a log and answers from a small script, so tests can bind it exactly as the program binds
// the real one. Control functions (prefixed fakeAv) let a test script results and read the log.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Attribute {
    std::string oid;
    std::string value;
};

struct State {
    std::mutex mutex;
    std::string log;
    std::map<std::string, uint32_t> results;
    std::string errorText = "fake library error";
    std::vector<std::vector<Attribute>> attributeCertificates;
    std::vector<uint32_t> countOverride; // per attribute certificate, when set
    std::string content;
    size_t enumPosition = 0;
};

State& state()
{
    static State s;
    return s;
}

constexpr uint32_t kSession = 0x11;
constexpr uint32_t kMessage = 0x21;
constexpr uint32_t kEnumeration = 0x31;
constexpr uint32_t kFirstAttributeCertificate = 0x100;
constexpr uint32_t kNoMoreElements = 0xE82A0125;
constexpr uint32_t kNothingToEnumerate = 0xE82A0126;

// Records the call and gives its scripted result (0 when none).
uint32_t called(const std::string& line, const char* name)
{
    State& s = state();
    s.log += line + "\n";
    const auto scripted = s.results.find(name);
    return scripted == s.results.end() ? 0 : scripted->second;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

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
    const uint32_t needed = static_cast<uint32_t>(text.size() + 1);
    if (!buffer) {
        *length = needed;
        return 0;
    }
    if (*length < needed)
        return 0xE82A0104;
    std::memcpy(buffer, text.c_str(), needed);
    *length = needed;
    return 0;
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
}

// The log: one line per call, "Name(arguments)".
EXPORT const char* fakeAvLog()
{
    static thread_local std::string copy;
    State& s = state();
    const std::lock_guard lock(s.mutex);
    copy = s.log;
    return copy.c_str();
}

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

// Adds an attribute certificate to the session's store; `attributes` holds "oid=value" lines
// separated by "\n". Returns its handle.
EXPORT uint32_t fakeAvAddAttributeCertificate(const char* attributes)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    std::vector<Attribute> list;
    std::string rest = attributes;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            list.push_back({ line.substr(0, equals), line.substr(equals + 1) });
        rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    }
    s.attributeCertificates.push_back(list);
    s.countOverride.push_back(UINT32_MAX);
    return kFirstAttributeCertificate + static_cast<uint32_t>(s.attributeCertificates.size() - 1);
}

// Makes the attribute count of a certificate report `count` whatever it holds.
EXPORT void fakeAvOverrideAttributeCount(uint32_t certificate, uint32_t count)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.countOverride.at(certificate - kFirstAttributeCertificate) = count;
}

// ---- the library's entry points ----

EXPORT uint32_t AvCmGetErrorInfo(
    uint32_t session, uint32_t code, uint32_t language, char* text, uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t result = called("AvCmGetErrorInfo(" + args({ session, code, language }) + ","
            + (text ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetErrorInfo");
    return result != 0 ? result : giveText(s.errorText, text, length);
}

EXPORT uint32_t AvCmCloseHandle(uint32_t handle, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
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
    *session = kSession;
    return called("AvCmLogin(" + args({ reserved1, reserved2, flags }) + ")", "AvCmLogin");
}

EXPORT uint32_t AvCmLogout(uint32_t session, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called("AvCmLogout(" + args({ session, flags }) + ")", "AvCmLogout");
}

EXPORT uint32_t AvCmOpenMsg(
    uint32_t session, const void* data, uint32_t size, uint32_t* message, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    s.content.assign(static_cast<const char*>(data), size);
    *message = kMessage;
    return called("AvCmOpenMsg(" + args({ session, size, flags }) + ")", "AvCmOpenMsg");
}

EXPORT uint32_t AvCmMsgSetAttribute(uint32_t message, uint32_t attribute, const void* value,
    uint32_t reserved1, uint32_t reserved2, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    const uint32_t handle = value ? *static_cast<const uint32_t*>(value) : 0;
    return called(
        "AvCmMsgSetAttribute(" + args({ message, attribute, handle, reserved1, reserved2, flags }) + ")",
        "AvCmMsgSetAttribute");
}

EXPORT uint32_t AvCmMsgSign(uint32_t message, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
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
    const std::string signedMessage = "SIGNED:" + s.content;
    if (buffer) {
        if (*length < signedMessage.size())
            return 0xE82A0104;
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
    const uint32_t* f = static_cast<const uint32_t*>(filter);
    const uint32_t result = called(
        "AvCmOpenCertEnum(" + args({ session, mode, f[0], f[1], f[2], flags }) + ")", "AvCmOpenCertEnum");
    if (result != 0)
        return result;
    if (s.attributeCertificates.empty())
        return kNothingToEnumerate;
    s.enumPosition = 0;
    *enumeration = kEnumeration;
    return 0;
}

EXPORT uint32_t AvCmGetCertAttr(uint32_t certificate, uint32_t attribute, const uint32_t* index, void* buffer,
    uint32_t* length, uint32_t flags)
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    const uint32_t at = index ? *index : 0;
    const uint32_t result = called("AvCmGetCertAttr(" + args({ certificate, attribute, at }) + ","
            + (buffer ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetCertAttr");
    if (result != 0)
        return result;
    const size_t which = certificate - kFirstAttributeCertificate;
    if (which >= s.attributeCertificates.size())
        return 0xE82A0110;
    const std::vector<Attribute>& attributes = s.attributeCertificates[which];
    switch (attribute) {
    case 804: {
        if (buffer) {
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
        return giveText(attribute == 4162 ? attributes[at].oid : attributes[at].value, buffer, length);
    default: return 0xE82A0112;
    }
}

EXPORT uint32_t AvCmVerifyCertStatus(uint32_t certificate, uint32_t mode, const void* parameters,
    uint32_t* status, uint32_t* second, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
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
    if (flags == 0x80)
        s.enumPosition = 0;
    if (s.enumPosition >= s.attributeCertificates.size())
        return kNoMoreElements;
    *certificate = kFirstAttributeCertificate + static_cast<uint32_t>(s.enumPosition++);
    return 0;
}

EXPORT uint32_t AvCmGetMsgParam(uint32_t message, uint32_t parameter, void*, uint32_t*, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called("AvCmGetMsgParam(" + args({ message, parameter, flags }) + ")", "AvCmGetMsgParam");
}

EXPORT uint32_t AvCmGetMsgSign(uint32_t message, uint32_t index, uint32_t* signature, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    *signature = 0x41;
    return called("AvCmGetMsgSign(" + args({ message, index, flags }) + ")", "AvCmGetMsgSign");
}

EXPORT uint32_t AvCmFindCertBySign(uint32_t signature, uint32_t* certificate, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    *certificate = 0x51;
    return called("AvCmFindCertBySign(" + args({ signature, flags }) + ")", "AvCmFindCertBySign");
}

EXPORT uint32_t AvCmMsgVerifySign(uint32_t message, uint32_t certificate, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called("AvCmMsgVerifySign(" + args({ message, certificate, flags }) + ")", "AvCmMsgVerifySign");
}

EXPORT uint32_t AvCmGetSignAttr(
    uint32_t signature, uint32_t attribute, uint32_t index, void* buffer, uint32_t* length, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    const uint32_t result = called("AvCmGetSignAttr(" + args({ signature, attribute, index }) + ","
            + (buffer ? "buf" : "null") + "," + hex(flags) + ")",
        "AvCmGetSignAttr");
    return result != 0 ? result : giveText("signature-value", buffer, length);
}

EXPORT uint32_t AvCmSetMsgContent(uint32_t message, const void*, uint32_t size, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called("AvCmSetMsgContent(" + args({ message, size, flags }) + ")", "AvCmSetMsgContent");
}

#ifndef FAKE_AV_WITHOUT_IMPORT
EXPORT uint32_t AvCmImport(uint32_t session, uint32_t kind, const void*, uint32_t size, uint32_t reserved1,
    uint32_t reserved2, uint32_t flags)
{
    const std::lock_guard lock(state().mutex);
    return called(
        "AvCmImport(" + args({ session, kind, size, reserved1, reserved2, flags }) + ")", "AvCmImport");
}
#endif
