#include "soap/SoapExchange.h"

#include "platform/ProgramVersion.h"
#include "soap/CurlLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace soap {
namespace {

const CurlLibrary& curl()
{
    return CurlLibrary::get();
}

QMutex defaultCasMutex;
QByteArray defaultCas; // guarded by defaultCasMutex

// PEM blocks are self-delimiting; the line break keeps a block without a final one apart.
QByteArray joinPem(const QByteArray& first, const QByteArray& second)
{
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + '\n' + second;
}

// Where redirects may lead: an exchange that starts on https stays on https.
const char* redirectProtocols(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? "https" : "http,https";
}

// A list of header lines, freed with it.
class HeaderList {
public:
    HeaderList() = default;
    ~HeaderList() { curl().slist_free_all(m_list); }
    HeaderList(const HeaderList&) = delete;
    HeaderList& operator=(const HeaderList&) = delete;
    void swap(HeaderList& other) { std::swap(m_list, other.m_list); }
    void add(const QByteArray& line)
    {
        curl_slist* grown = curl().slist_append(m_list, line.constData());
        if (!grown)
            throw std::bad_alloc();
        m_list = grown;
    }
    curl_slist* get() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

QByteArray proxyUrl(const NetworkProxy& proxy)
{
    QByteArray scheme;
    quint16 usualPort = 0;
    switch (proxy.type) {
    case NetworkProxy::Type::Http:
        scheme = "http://";
        usualPort = 80;
        break;
    case NetworkProxy::Type::Socks5:
        scheme = "socks5h://";
        usualPort = 1080;
        break;
    case NetworkProxy::Type::None: return QByteArray(""); // a direct connection; also ignores proxy variables
    }
    QByteArray host = proxy.host.toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    return scheme + host + ':' + QByteArray::number(proxy.port ? proxy.port : usualPort);
}

// The authorities libcurl trusts by itself, as PEM: its default bundle, read once. A CA blob
// replaces that bundle, so extra authorities go with it. Empty when libcurl names no bundle or it
// cannot be read.
const QByteArray& systemAuthorities(CURL* easy)
{
    static const QByteArray pem = [easy] {
        char* path = nullptr;
        if (curl().easy_getinfo(easy, CURLINFO_CAINFO, &path) != CURLE_OK || !path)
            return QByteArray();
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning("the system's certificate authorities are not trusted: %s: %s", path,
                qPrintable(file.errorString()));
            return QByteArray();
        }
        return file.readAll();
    }();
    return pem;
}

ExchangeResult::Failure failureOf(CURLcode code)
{
    using F = ExchangeResult::Failure;
    switch (code) {
    case CURLE_OK: return F::None;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: return F::Connect;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return F::Reset;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return F::Tls;
    case CURLE_BAD_CONTENT_ENCODING: return F::Decoding;
    default: return F::Other;
    }
}

// The value of a header line when it is the field of that name (lower case, colon included).
std::optional<QByteArrayView> fieldValue(QByteArrayView line, QByteArrayView field)
{
    if (line.size() < field.size()
        || QByteArrayView(line.first(field.size())).compare(field, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return line.sliced(field.size()).trimmed();
}

// What the callbacks of one transfer share with the loop that drives it.
struct Transfer {
    const ExchangeRequest& in;
    ExchangeResult& out;
    const std::atomic<bool>* aborted;
    QElapsedTimer clock;
    qint64 lastActivityMs = 0;
    curl_off_t uploaded = 0;
    curl_off_t downloaded = 0;
    int status = 0; // of the response whose headers came last
    qint64 declaredLength = -1; // its Content-Length, -1 when it has none
    qint64 received = 0; // bytes of the final response's body
    bool began = false; // the receiver was told the status
    std::exception_ptr receiverError {}; // what the receiver threw; the transfer stopped

    bool stopped() const { return out.stop != ExchangeResult::Stop::None || receiverError; }
    void stop(ExchangeResult::Stop why)
    {
        if (!stopped())
            out.stop = why;
    }
    // Returns false when the answer would pass the bound (or memory runs out, or the receiver
    // failed): the transfer stops.
    bool take(const char* data, size_t size)
    {
        if (received + qint64(size) > in.responseBound) {
            stop(ExchangeResult::Stop::Bound);
            return false;
        }
        received += qint64(size);
        lastActivityMs = clock.elapsed();
        if (in.receiver)
            return toReceiver(QByteArrayView(data, qsizetype(size)));
        try {
            growFor(qsizetype(size));
            out.body.append(data, qsizetype(size));
        } catch (const std::bad_alloc&) {
            stop(ExchangeResult::Stop::OutOfMemory);
            return false;
        }
        return true;
    }
    // Hands a piece to the receiver, telling it the status first; false when it threw.
    bool toReceiver(QByteArrayView piece)
    {
        try {
            beginOnce();
            in.receiver->take(piece);
            return true;
        } catch (...) {
            receiverError = std::current_exception();
            return false;
        }
    }
    void beginOnce()
    {
        if (!began) {
            began = true;
            in.receiver->begin(status, declaredLength);
        }
    }
    // Grows the body's room by doubling, never past the bound, so the answer never holds more than
    // the bound (QByteArray's own growth could reserve twice that).
    void growFor(qsizetype more)
    {
        const qsizetype needed = out.body.size() + more;
        if (needed <= out.body.capacity())
            return;
        const qsizetype doubled = std::max<qsizetype>(out.body.capacity() * 2, 64 * 1024);
        out.body.reserve(std::max(needed, std::min<qsizetype>(doubled, qsizetype(in.responseBound))));
    }
    // One header line (status lines included); false stops the transfer.
    bool header(QByteArrayView line)
    {
        line = line.trimmed();
        if (line.startsWith("HTTP/")) {
            // "HTTP/1.1 200 OK": a later status line (after a 100 Continue or a redirect) replaces an
            // earlier one.
            const qsizetype space = line.indexOf(' ');
            const qsizetype second = space < 0 ? -1 : line.indexOf(' ', space + 1);
            out.reasonPhrase = second < 0 ? QString() : QString::fromLatin1(line.sliced(second + 1));
            status = space < 0 || line.size() < space + 4 ? 0 : line.sliced(space + 1, 3).toInt();
            declaredLength = -1;
            out.contentEncoding.clear();
            return true;
        }
        if (const auto encoding = fieldValue(line, "content-encoding:")) {
            // Named in one field or several, each in the order applied.
            if (!out.contentEncoding.isEmpty())
                out.contentEncoding += ", ";
            out.contentEncoding += *encoding;
        }
        if (const auto length = fieldValue(line, "content-length:"); length && !length->isEmpty()) {
            bool ok = false;
            const qint64 declared = length->toLongLong(&ok);
            // A length above the bound is refused before any of the body is read.
            if (ok && declared > in.responseBound) {
                stop(ExchangeResult::Stop::Bound);
                return false;
            }
            if (ok)
                declaredLength = declared;
            if (ok && declared > 0 && !in.receiver) {
                try {
                    out.body.reserve(qsizetype(declared));
                } catch (const std::bad_alloc&) {
                    stop(ExchangeResult::Stop::OutOfMemory);
                    return false;
                }
            }
        }
        lastActivityMs = clock.elapsed();
        return true;
    }
};

size_t onBody(char* data, size_t, size_t size, void* transfer)
{
    return static_cast<Transfer*>(transfer)->take(data, size) ? size : 0;
}

size_t onHeader(char* data, size_t, size_t size, void* transfer)
{
    return static_cast<Transfer*>(transfer)->header(QByteArrayView(data, qsizetype(size))) ? size : 0;
}

int onProgress(void* transferPointer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<Transfer*>(transferPointer);
    if (uploaded != transfer->uploaded || downloaded != transfer->downloaded) {
        transfer->uploaded = uploaded;
        transfer->downloaded = downloaded;
        transfer->lastActivityMs = transfer->clock.elapsed();
    }
    if (transfer->aborted->load()) {
        transfer->stop(ExchangeResult::Stop::Cancelled);
        return 1;
    }
    return 0;
}

// Whether the last transfer handed its whole request to the connection: the head (the count that
// libcurl keeps of the request bytes it wrote) and every byte of the body.
bool requestSent(CURL* easy, const ExchangeRequest& in)
{
    long headBytes = 0;
    curl_off_t bodyBytes = 0;
    if (curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headBytes) != CURLE_OK
        || curl().easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyBytes) != CURLE_OK)
        return false;
    return headBytes > 0 && bodyBytes >= curl_off_t(in.body.size());
}

template<typename Value> void set(CURL* easy, CURLoption option, Value value)
{
    const CURLcode code = curl().easy_setopt(easy, option, value);
    if (code == CURLE_OUT_OF_MEMORY)
        throw std::bad_alloc();
}

// What every exchange asks for alike, set once on a new handle: libcurl keeps a handle's options
// from one transfer to the next.
void setSharedOptions(CURL* easy)
{
    static const QByteArray userAgent = "Harvella/" + platform::ProgramVersion::fileVersion().toLatin1();
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_USERAGENT, userAgent.constData());
    // Proxy credentials go to the proxy alone: on its CONNECT, or on a plain request it forwards.
    set(easy, CURLOPT_HEADEROPT, long(CURLHEADER_SEPARATE));
    set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_WRITEFUNCTION, onBody);
    set(easy, CURLOPT_HEADERFUNCTION, onHeader);
    set(easy, CURLOPT_NOPROGRESS, 0L);
    set(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
}

} // namespace

// What the handle was last given of the options that change from one request to another: a channel
// sends request after request alike, and libcurl keeps a handle's options, so a call sets only what
// differs. Unset: never given. The lists and texts the handle points at live here.
struct HttpExchange::Applied {
    char errorText[CURL_ERROR_SIZE] = {};
    std::optional<int> maxRedirects;
    const char* redirectProtocols = nullptr;
    std::optional<QList<QByteArray>> headerLines;
    std::optional<bool> decodeContent;
    HeaderList headers;
    std::optional<QByteArray> proxyAuthorization;
    HeaderList proxyHeaders;
    std::optional<QByteArray> proxy;
    std::optional<std::pair<QByteArray, QByteArray>> caSources; // the request's own and the defaults
    QByteArray caPem; // the blob the handle points at
    std::optional<qint64> responseBound;
    std::optional<long> connectTimeoutMs;
    std::optional<bool> freshConnection;
};

HttpExchange::HttpExchange(const std::atomic<bool>* aborted)
    : m_aborted(aborted)
    , m_applied(std::make_unique<Applied>())
{
}

HttpExchange::~HttpExchange()
{
    if (m_easy)
        curl().easy_cleanup(m_easy);
    if (CURLM* multi = m_multi.load())
        curl().multi_cleanup(multi);
}

void HttpExchange::makeHandles()
{
    if (m_easy)
        return;
    const CurlLibrary& library = curl();
    CURL* easy = library.easy_init();
    CURLM* multi = library.multi_init();
    if (!easy || !multi) {
        if (easy)
            library.easy_cleanup(easy);
        if (multi)
            library.multi_cleanup(multi);
        throw std::bad_alloc();
    }
    try {
        setSharedOptions(easy);
        set(easy, CURLOPT_ERRORBUFFER, m_applied->errorText);
    } catch (...) {
        library.easy_cleanup(easy);
        library.multi_cleanup(multi);
        throw;
    }
    m_easy = easy;
    m_multi.store(multi);
}

const QByteArray& HttpExchange::encoded(const QUrl& url)
{
    if (m_encodedUrl.isEmpty() || url != m_url) {
        m_encodedUrl = url.toEncoded();
        m_url = url;
    }
    return m_encodedUrl;
}

void HttpExchange::setDefaultCaCertificates(const QByteArray& pem)
{
    const QMutexLocker lock(&defaultCasMutex);
    defaultCas = pem;
}

QByteArray HttpExchange::defaultCaCertificates()
{
    const QMutexLocker lock(&defaultCasMutex);
    return defaultCas;
}

void HttpExchange::wake()
{
    // Before the first exchange there is nothing to wake: it checks the abort flag after making
    // its handles.
    if (CURLM* multi = m_multi.load())
        curl().multi_wakeup(multi);
}

void HttpExchange::applyOptions(const ExchangeRequest& in)
{
    CURL* easy = m_easy;
    Applied& applied = *m_applied;
    // Each value is noted once the handle took it, so a failure halfway leaves no option unset.
    if (applied.maxRedirects != in.maxRedirects) {
        set(easy, CURLOPT_FOLLOWLOCATION, long(in.maxRedirects > 0));
        set(easy, CURLOPT_MAXREDIRS, long(in.maxRedirects));
        applied.maxRedirects = in.maxRedirects;
    }
    const char* protocols = redirectProtocols(in.url);
    if (applied.redirectProtocols != protocols) {
        set(easy, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
        applied.redirectProtocols = protocols;
    }
    if (applied.headerLines != in.headers || applied.decodeContent != in.decodeContent) {
        HeaderList headers;
        for (const QByteArray& line : in.headers)
            headers.add(line);
        headers.add("Expect:"); // the body goes with the request, without waiting for a 100 Continue
        if (in.decodeContent)
            headers.add("Accept-Encoding:"); // decoding is on, but nothing is asked for
        set(easy, CURLOPT_HTTPHEADER, headers.get());
        applied.headers.swap(headers);
        applied.headerLines = in.headers;
        // "": every encoding this libcurl was built to decode; null: the body is left as it came.
        set(easy, CURLOPT_ACCEPT_ENCODING, in.decodeContent ? "" : static_cast<const char*>(nullptr));
        applied.decodeContent = in.decodeContent;
    }
    if (applied.proxyAuthorization != in.proxyAuthorization) {
        HeaderList proxyHeaders;
        if (!in.proxyAuthorization.isEmpty())
            proxyHeaders.add("Proxy-Authorization: " + in.proxyAuthorization);
        set(easy, CURLOPT_PROXYHEADER, proxyHeaders.get());
        applied.proxyHeaders.swap(proxyHeaders);
        applied.proxyAuthorization = in.proxyAuthorization;
    }
    const QByteArray proxy = proxyUrl(in.proxy);
    if (applied.proxy != proxy) {
        set(easy, CURLOPT_PROXY, proxy.constData());
        applied.proxy = proxy;
    }
    auto caSources = std::make_pair(in.caPem, defaultCaCertificates());
    if (applied.caSources != caSources) {
        // Without extra authorities libcurl reads its own bundle.
        const QByteArray extraPem = joinPem(caSources.first, caSources.second);
        QByteArray caPem = extraPem.isEmpty() ? QByteArray() : joinPem(extraPem, systemAuthorities(easy));
        curl_blob ca { const_cast<char*>(caPem.constData()), size_t(caPem.size()), CURL_BLOB_NOCOPY };
        set(easy, CURLOPT_CAINFO_BLOB, caPem.isEmpty() ? nullptr : &ca);
        applied.caPem.swap(caPem);
        applied.caSources = std::move(caSources);
    }
    if (applied.responseBound != in.responseBound) {
        set(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(in.responseBound));
        applied.responseBound = in.responseBound;
    }
    const long connectTimeoutMs = long(std::max(std::min(in.connectTimeoutMs, in.deadlineMs), 1));
    if (applied.connectTimeoutMs != connectTimeoutMs) {
        set(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
        applied.connectTimeoutMs = connectTimeoutMs;
    }
    if (applied.freshConnection != in.freshConnection) {
        set(easy, CURLOPT_FRESH_CONNECT, long(in.freshConnection));
        applied.freshConnection = in.freshConnection;
    }
}

ExchangeResult HttpExchange::run(const ExchangeRequest& in)
{
    ExchangeResult out;
    if (m_aborted->load()) {
        out.stop = ExchangeResult::Stop::Cancelled;
        return out;
    }
    makeHandles();
    Transfer transfer { in, out, m_aborted, {} };
    CURL* easy = m_easy;
    CURLM* multi = m_multi.load();
    applyOptions(in);
    set(easy, CURLOPT_URL, encoded(in.url).constData());
    if (in.method == ExchangeRequest::Method::Get) {
        set(easy, CURLOPT_HTTPGET, 1L);
    } else {
        set(easy, CURLOPT_POST, 1L);
        set(easy, CURLOPT_POSTFIELDS, in.body.constData());
        set(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(in.body.size()));
    }
    set(easy, CURLOPT_WRITEDATA, &transfer);
    set(easy, CURLOPT_HEADERDATA, &transfer);
    set(easy, CURLOPT_XFERINFODATA, &transfer);
    char* errorText = m_applied->errorText;
    errorText[0] = '\0';

    transfer.clock.start();
    if (curl().multi_add_handle(multi, easy) != CURLM_OK)
        throw std::bad_alloc();
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        const CURLMcode step = curl().multi_perform(multi, &running);
        if (m_aborted->load())
            transfer.stop(ExchangeResult::Stop::Cancelled);
        if (step == CURLM_OUT_OF_MEMORY)
            transfer.stop(ExchangeResult::Stop::OutOfMemory);
        if (transfer.stopped())
            break;
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl().multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    code = message->data.result;
            }
            break;
        }
        const qint64 now = transfer.clock.elapsed();
        const qint64 quiet = in.inactivityMs - (now - transfer.lastActivityMs);
        const qint64 left = in.deadlineMs - now;
        if (quiet <= 0) {
            transfer.stop(ExchangeResult::Stop::Inactivity);
            break;
        }
        if (left <= 0) {
            transfer.stop(ExchangeResult::Stop::Deadline);
            break;
        }
        curl().multi_poll(multi, nullptr, 0, int(std::min(quiet, left)), nullptr);
    }
    // Removing a transfer that was stopped midway closes its connection; a finished one stays open.
    curl().multi_remove_handle(multi, easy);

    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    long proxyStatus = 0;
    curl().easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
    out.httpStatus = int(status);
    out.proxyStatus = proxyStatus >= 300 ? int(proxyStatus) : 0;
    out.requestSent = requestSent(easy, in);
    if (code == CURLE_FILESIZE_EXCEEDED)
        transfer.stop(ExchangeResult::Stop::Bound);
    if (!transfer.stopped() && code != CURLE_OK) {
        long systemError = 0;
        curl().easy_getinfo(easy, CURLINFO_OS_ERRNO, &systemError);
        out.systemError = int(systemError);
        out.failure = failureOf(code);
        out.errorString = QString::fromUtf8(errorText[0] ? errorText : curl().easy_strerror(code)).trimmed();
    }
    // A final response without a body still tells the receiver its status.
    if (in.receiver && !transfer.stopped() && code == CURLE_OK)
        transfer.beginOnce();
    if (transfer.receiverError)
        std::rethrow_exception(transfer.receiverError);
    return out;
}

} // namespace soap
