/*
 * Keeps a scripted scenario as one JSON tree and answers requests from it. Loading reads a file
 * and merges its includes into a single root; after that, reply() walks the list of an operation,
 * takes the first entry whose conditions fit the sent parameters, and drops it if it was meant for
 * one use. The bid book is built from the same tree when first asked for, and can then be replaced
 * as a whole. The public accessors lock one mutex, and the helpers ending in Locked expect it to
 * be held.
 */
#include "Scenario.h"

#include "BidBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>

#include <stdexcept>

namespace fakeexchange {
namespace {

// A JSON value as the text it has on the wire.
QString wireText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number is written without a fraction, so 1250.0 gives "1250", and 2.5 gives
        // "2.5". Seventeen significant digits are enough to tell two different doubles apart.
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::String: return value.toString();
    // Null, arrays and objects become empty text, so in matches() a null condition fits a
    // parameter that is empty or was not sent.
    default: return {};
    }
}

// Looks for the run as neighbouring items in the same order: in a, b, c the run b, c is found at
// index 1, while a, c is not found. A run longer than the list skips the loop and gives false.
bool containsRun(const QStringList& haystack, const QJsonArray& run)
{
    if (run.isEmpty())
        return true;
    for (qsizetype start = 0; start + run.size() <= haystack.size(); ++start) {
        bool all = true;
        for (qsizetype i = 0; i < run.size() && all; ++i)
            all = haystack.at(start + i) == wireText(run.at(i));
        if (all)
            return true;
    }
    return false;
}

Fault::Kind faultKind(const QString& name)
{
    static const QHash<QString, Fault::Kind> kinds = {
        { QStringLiteral("http"), Fault::Kind::HttpStatus },
        { QStringLiteral("soapFault"), Fault::Kind::SoapFault },
        { QStringLiteral("delay"), Fault::Kind::Delay },
        { QStringLiteral("reset"), Fault::Kind::Reset },
        { QStringLiteral("truncate"), Fault::Kind::Truncate },
        { QStringLiteral("malformed"), Fault::Kind::Malformed },
        { QStringLiteral("lost"), Fault::Kind::Lost },
    };
    const auto it = kinds.constFind(name);
    // An unknown name throws, so a misspelt scenario does not pass for one without a fault. Within
    // reply() this happens when the entry is picked, not when the file is loaded.
    if (it == kinds.constEnd())
        throw std::runtime_error("unknown fault kind in scenario: " + name.toStdString());
    return *it;
}

BodyForm bodyForm(const QString& name)
{
    static const QHash<QString, BodyForm> forms = {
        { QString(), BodyForm::Default },
        { QStringLiteral("plain"), BodyForm::Plain },
        { QStringLiteral("zlib"), BodyForm::Zlib },
        { QStringLiteral("bom"), BodyForm::Bom },
        { QStringLiteral("bare"), BodyForm::Bare },
    };
    const auto it = forms.constFind(name);
    if (it == forms.constEnd())
        throw std::runtime_error("unknown body form in scenario: " + name.toStdString());
    return *it;
}

Fault parseFault(const QJsonObject& json)
{
    Fault fault;
    // No fault object means the default Fault. One that has other keys but no "kind" goes on and
    // throws in faultKind().
    if (json.isEmpty())
        return fault;
    fault.kind = faultKind(json.value(QStringLiteral("kind")).toString());
    // Passing the field's present value as the fallback keeps the default of Fault when the key is
    // absent; the code below does the same.
    fault.httpStatus = json.value(QStringLiteral("status")).toInt(fault.httpStatus);
    fault.faultCode = json.value(QStringLiteral("code")).toString(fault.faultCode);
    fault.faultString = json.value(QStringLiteral("string")).toString();
    fault.detailClass = json.value(QStringLiteral("detail")).toString();
    fault.delayMs = json.value(QStringLiteral("ms")).toInt();
    fault.truncateAt = json.value(QStringLiteral("bytes")).toInt();
    return fault;
}

} // namespace

Scenario::Scenario(const QJsonObject& root)
    : m_root(root)
{
}

namespace {

QJsonObject readJsonObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            "cannot read scenario " + path.toStdString() + ": " + file.errorString().toStdString());
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error(
            "scenario " + path.toStdString() + " is not a JSON object: " + error.errorString().toStdString());
    return doc.object();
}

// Adds what an included file brings: its replies after the includer's own (so the includer's win),
// its session keys and other values where the includer has none.
void mergeInto(QJsonObject& root, const QJsonObject& included)
{
    for (auto it = included.begin(); it != included.end(); ++it) {
        if (it.key() == QLatin1String("services")) {
            // QJsonObject hands out copies, so each level changed here must be inserted back into
            // its parent, or the added replies would be lost.
            QJsonObject services = root.value(it.key()).toObject();
            const QJsonObject more = it->toObject();
            for (auto svc = more.begin(); svc != more.end(); ++svc) {
                QJsonObject operations = services.value(svc.key()).toObject();
                const QJsonObject moreOps = svc->toObject();
                for (auto op = moreOps.begin(); op != moreOps.end(); ++op) {
                    // With r1 in the includer and r2, r3 in the included file the list becomes r1,
                    // r2, r3, and reply() tries them in that order.
                    QJsonArray replies = operations.value(op.key()).toArray();
                    for (const QJsonValue& reply : op->toArray())
                        replies.append(reply);
                    operations.insert(op.key(), replies);
                }
                services.insert(svc.key(), operations);
            }
            root.insert(it.key(), services);
        } else if (it->isObject() && root.value(it.key()).isObject()) {
            // Merges one level deep: {A: 1} with an included {A: 2, B: 3} gives {A: 1, B: 3}. An
            // entry found in both is kept whole as the includer has it, with nothing merged inside
            // it.
            QJsonObject mine = root.value(it.key()).toObject();
            const QJsonObject more = it->toObject();
            for (auto entry = more.begin(); entry != more.end(); ++entry) {
                if (!mine.contains(entry.key()))
                    mine.insert(entry.key(), *entry);
            }
            root.insert(it.key(), mine);
        } else if (!root.contains(it.key())) {
            root.insert(it.key(), *it);
        }
    }
}

QJsonObject readScenario(const QString& path, int depth)
{
    // The first file has depth 0, so includes may go eight levels down and the ninth throws. This
    // also ends the recursion of a file that includes itself.
    if (depth > 8)
        throw std::runtime_error("scenario includes nest too deep at " + path.toStdString());
    QJsonObject root = readJsonObject(path);
    // take() also removes the key, so "include" does not stay in the merged root.
    const QJsonArray includes = root.take(QStringLiteral("include")).toArray();
    const QDir folder = QFileInfo(path).dir();
    // Names are resolved against the folder of the including file. Files are merged in list order,
    // so an earlier include wins over a later one.
    for (const QJsonValue& name : includes)
        mergeInto(root, readScenario(folder.filePath(name.toString()), depth + 1));
    return root;
}

} // namespace

Scenario Scenario::fromFile(const QString& path)
{
    return Scenario(readScenario(path, 0));
}

// The members are assigned in the body because the other scenario's mutex must be locked first;
// the new object has a mutex of its own. Both share the same constant book until setBidBook()
// replaces the pointer in one of them.
Scenario::Scenario(const Scenario& other)
{
    QMutexLocker lock(&other.m_mutex);
    m_root = other.m_root;
    m_bidBook = other.m_bidBook;
    m_bidBookRead = other.m_bidBookRead;
}

Scenario& Scenario::operator=(const Scenario& other)
{
    if (this != &other) {
        QJsonObject root;
        std::shared_ptr<const BidBook> book;
        bool bookRead = false;
        {
            // The values pass through locals so that the two mutexes are never held together;
            // otherwise a = b and b = a on two threads could block each other.
            QMutexLocker lock(&other.m_mutex);
            root = other.m_root;
            book = other.m_bidBook;
            bookRead = other.m_bidBookRead;
        }
        QMutexLocker lock(&m_mutex);
        m_root = root;
        m_bidBook = std::move(book);
        m_bidBookRead = bookRead;
    }
    return *this;
}

Reply Scenario::parseReply(const QJsonObject& json)
{
    Reply reply;
    reply.result = json.value(QStringLiteral("return")).toVariant();
    reply.out = json.value(QStringLiteral("out")).toObject().toVariantMap();
    reply.fault = parseFault(json.value(QStringLiteral("fault")).toObject());
    reply.form = bodyForm(json.value(QStringLiteral("form")).toString());
    return reply;
}

// All conditions must hold, so an empty "when" fits any request. An array condition asks for a run
// of items within a sent list, and other values are compared as wire text.
bool Scenario::matches(const QJsonObject& conditions, const QVariantMap& params)
{
    for (auto it = conditions.begin(); it != conditions.end(); ++it) {
        const QVariant sent = params.value(it.key());
        if (it->isArray()) {
            if (!containsRun(sent.toStringList(), it->toArray()))
                return false;
        } else if (sent.toString() != wireText(*it)) {
            return false;
        }
    }
    return true;
}

// The caller must hold m_mutex. A missing service or operation reads as an empty list.
QJsonArray Scenario::repliesLocked(const QString& service, const QString& operation) const
{
    return m_root.value(QStringLiteral("services"))
        .toObject()
        .value(service)
        .toObject()
        .value(operation)
        .toArray();
}

// The caller must hold m_mutex. The nested objects are copies, so they are put back level by level
// up to the root.
void Scenario::storeRepliesLocked(const QString& service, const QString& operation, const QJsonArray& replies)
{
    QJsonObject services = m_root.value(QStringLiteral("services")).toObject();
    QJsonObject operations = services.value(service).toObject();
    operations.insert(operation, replies);
    services.insert(service, operations);
    m_root.insert(QStringLiteral("services"), services);
}

std::optional<Reply> Scenario::reply(
    const QString& service, const QString& operation, const QVariantMap& params)
{
    // The lock covers both the search and the removal, so two threads cannot receive the same
    // "once" entry.
    QMutexLocker lock(&m_mutex);
    QJsonArray replies = repliesLocked(service, operation);
    for (qsizetype i = 0; i < replies.size(); ++i) {
        const QJsonObject candidate = replies.at(i).toObject();
        if (!matches(candidate.value(QStringLiteral("when")).toObject(), params))
            continue;
        if (candidate.value(QStringLiteral("once")).toBool()) {
            // The candidate is a copy and outlives its removal. The loop ends with the return
            // below, so the shifted indexes do not matter.
            replies.removeAt(i);
            storeRepliesLocked(service, operation, replies);
        }
        return parseReply(candidate);
    }
    return std::nullopt;
}

void Scenario::setReplies(const QString& service, const QString& operation, const QJsonArray& replies)
{
    QMutexLocker lock(&m_mutex);
    storeRepliesLocked(service, operation, replies);
}

void Scenario::prependReply(const QString& service, const QString& operation, const QJsonObject& reply)
{
    QMutexLocker lock(&m_mutex);
    QJsonArray replies = repliesLocked(service, operation);
    // Goes to the front, so it is tried before the entries already there, which still answer when
    // its conditions do not fit.
    replies.prepend(reply);
    storeRepliesLocked(service, operation, replies);
}

bool Scenario::compress() const
{
    QMutexLocker lock(&m_mutex);
    return m_root.value(QStringLiteral("compress")).toBool();
}

void Scenario::setCompress(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_root.insert(QStringLiteral("compress"), on);
}

std::optional<QJsonObject> Scenario::session(const QString& sessionKey) const
{
    QMutexLocker lock(&m_mutex);
    const QJsonObject keys = m_root.value(QStringLiteral("sessionKeys")).toObject();
    // An empty key counts as unknown even if the scenario has an entry under it.
    if (sessionKey.isEmpty() || !keys.contains(sessionKey))
        return std::nullopt;
    return keys.value(sessionKey).toObject();
}

std::optional<QJsonObject> Scenario::signatureSignIn() const
{
    QMutexLocker lock(&m_mutex);
    // Nothing means the section is absent; a section that is present but empty still comes back as
    // an empty object, so callers can tell the two apart.
    if (!m_root.contains(QStringLiteral("signatureSignIn")))
        return std::nullopt;
    return m_root.value(QStringLiteral("signatureSignIn")).toObject();
}

std::optional<QJsonObject> Scenario::viewedLots() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_root.contains(QStringLiteral("viewedLots")))
        return std::nullopt;
    return m_root.value(QStringLiteral("viewedLots")).toObject();
}

// Creates the section when there is none. Certificates add up over repeated calls, but there is
// one session key for all of them, and the last call sets it.
void Scenario::trustSigners(const QByteArray& pem, const QString& sessionKey)
{
    QMutexLocker lock(&m_mutex);
    QJsonObject signIn = m_root.value(QStringLiteral("signatureSignIn")).toObject();
    QJsonArray trusted = signIn.value(QStringLiteral("trustedCertificates")).toArray();
    trusted.append(QString::fromLatin1(pem));
    signIn.insert(QStringLiteral("trustedCertificates"), trusted);
    signIn.insert(QStringLiteral("sessionKey"), sessionKey);
    m_root.insert(QStringLiteral("signatureSignIn"), signIn);
}

std::optional<QJsonObject> Scenario::account(const QString& login) const
{
    QMutexLocker lock(&m_mutex);
    const QJsonObject accounts = m_root.value(QStringLiteral("accounts")).toObject();
    if (login.isEmpty() || !accounts.contains(login))
        return std::nullopt;
    return accounts.value(login).toObject();
}

std::optional<QJsonObject> Scenario::provider(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    const QJsonObject providers = m_root.value(QStringLiteral("providers")).toObject();
    if (!providers.contains(name))
        return std::nullopt;
    return providers.value(name).toObject();
}

std::shared_ptr<const BidBook> Scenario::bidBook() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_bidBookRead) {
        // Set before looking for "bids", so a scenario without them is searched once and then
        // keeps answering null.
        m_bidBookRead = true;
        if (m_root.contains(QStringLiteral("bids"))) {
            // Takes the first scripted reply straight from the list, whatever its conditions, and
            // does not use up a "once" entry.
            const QJsonArray templateReplies
                = repliesLocked(QStringLiteral("IAppServerSOAP"), QStringLiteral("odpUniViewTemplate"));
            const QVariantList columns = templateReplies.first()
                                             .toObject()
                                             .value(QStringLiteral("return"))
                                             .toArray()
                                             .toVariantList();
            m_bidBook = std::make_shared<const BidBook>(BidBook::fromJson(
                m_root.value(QStringLiteral("bids")).toObject(), BidBook::columnsOfTemplate(columns)));
        }
    }
    return m_bidBook;
}

void Scenario::setBidBook(std::shared_ptr<const BidBook> book)
{
    QMutexLocker lock(&m_mutex);
    m_bidBook = std::move(book);
    // Marks the book as read, so bidBook() does not later replace this one with the bids of the
    // JSON tree.
    m_bidBookRead = true;
}

// Without a fault, decide() gets the scripted reply and may weigh it. Any fault but Lost is
// returned at once and decide() does not run, so its effects do not take place.
Reply decideUnlessFaulted(
    const std::optional<Reply>& scripted, const std::function<Reply(const std::optional<Reply>&)>& decide)
{
    if (!scripted || scripted->fault.kind == Fault::Kind::None)
        return decide(scripted);
    if (scripted->fault.kind != Fault::Kind::Lost)
        return *scripted;
    // A lost answer stands for work that was done but not reported: decide() runs as if nothing
    // were scripted, its changes stay, and the fault is then put on its reply.
    Reply decided = decide(std::nullopt);
    decided.fault = scripted->fault;
    return decided;
}

} // namespace fakeexchange
