#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace fakeexchange {

class BidBook;

// How a reply leaves the fake, beside its content.
enum class BodyForm {
    Default, // plain XML, or zlib when the exchange compresses
    Plain, // plain XML even when the exchange compresses
    Zlib, // a zlib stream even when it does not
    Bom, // plain XML after a UTF-8 byte-order mark
    Bare, // plain XML without the XML declaration
};

// A failure injected into one reply. A delay holds the reply back and then sends it as scripted; a
// lost answer is decided as usual (a lot is filed, a deletion done) and then never sent: the
// connection closes once the request was read. Every other kind replaces the reply.
struct Fault {
    enum class Kind { None, HttpStatus, SoapFault, Delay, Reset, Truncate, Malformed, Lost };
    Kind kind = Kind::None;
    int httpStatus = 500;
    QString faultCode = QStringLiteral("SOAP-ENV:Server");
    QString faultString;
    QString detailClass; // remotable exception class named in the fault detail
    int delayMs = 0;
    int truncateAt = 0; // bytes of the body actually sent before the connection closes
};

// One scripted answer of an operation: the result and the var parts (by name) to send back, or
// a fault.
struct Reply {
    QVariant result;
    QVariantMap out;
    Fault fault;
    BodyForm form = BodyForm::Default;
};

// The exchange's data, read from a JSON scenario (see README.md beside this file). Shared between
// the server's thread and the test's thread, so every access locks.
class Scenario {
public:
    Scenario() = default;
    explicit Scenario(const QJsonObject& root);

    // Reads a scenario file; a missing file or bad JSON throws std::runtime_error naming the file.
    static Scenario fromFile(const QString& path);

    Scenario(const Scenario& other);
    Scenario& operator=(const Scenario& other);

    // The first scripted reply of the operation whose conditions hold for the request's parameters;
    // a reply marked "once" is used up by being chosen. Nothing when no reply fits.
    std::optional<Reply> reply(const QString& service, const QString& operation, const QVariantMap& params);

    // Replaces the replies of one operation (a JSON array in the scenario's own form).
    void setReplies(const QString& service, const QString& operation, const QJsonArray& replies);
    // Puts one reply before every other reply of the operation.
    void prependReply(const QString& service, const QString& operation, const QJsonObject& reply);

    bool compress() const;
    void setCompress(bool on);

    // The sign-in data of an issued session key, or nothing for a key the exchange never issued.
    std::optional<QJsonObject> session(const QString& sessionKey) const;

    // The sign-in account of a user name (its password digest and the session key it is granted), or
    // nothing for a user the exchange does not know.
    std::optional<QJsonObject> account(const QString& login) const;

    // How the sign-in service checks certificate sign-ins ("signatureSignIn"), or nothing when the
    // scenario leaves them to scripted replies.
    std::optional<QJsonObject> signatureSignIn() const;
    // Adds the PEM certificates to those trusted for certificate sign-ins, granting `sessionKey`.
    void trustSigners(const QByteArray& pem, const QString& sessionKey);

    // How the exchange stores the lots its views list that no client sent ("viewedLots"), or nothing
    // when the scenario does not say.
    std::optional<QJsonObject> viewedLots() const;

    // The declaration of a dataset provider (its parameters and fields), or nothing for a provider
    // the exchange does not have.
    std::optional<QJsonObject> provider(const QString& name) const;

    // The bids the exchange holds for its views ("bids" in the scenario, read against the view
    // template's columns), or nothing when the scenario scripts the view replies instead.
    std::shared_ptr<const BidBook> bidBook() const;
    void setBidBook(std::shared_ptr<const BidBook> book);

    static Reply parseReply(const QJsonObject& json);
    static bool matches(const QJsonObject& conditions, const QVariantMap& params);

private:
    QJsonArray repliesLocked(const QString& service, const QString& operation) const;
    void storeRepliesLocked(const QString& service, const QString& operation, const QJsonArray& replies);

    mutable QMutex m_mutex;
    QJsonObject m_root;
    mutable std::shared_ptr<const BidBook> m_bidBook;
    mutable bool m_bidBookRead = false;
};

// The reply of an operation that the exchange decides itself: `decide` is given the scripted reply
// that fits (if any) and acts on the exchange's data. A scripted fault answers in its place, unless
// it is a lost answer: then the exchange decides without the script and the answer is lost.
Reply decideUnlessFaulted(
    const std::optional<Reply>& scripted, const std::function<Reply(const std::optional<Reply>&)>& decide);

} // namespace fakeexchange
