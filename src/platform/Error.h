#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace platform {

// The base of the program's own failures: the message as a QString, what() its UTF-8 form. A boundary
// that shows or records a failure takes message() (see messageOf) and never decodes what() again.
class Error : public std::exception {
public:
    explicit Error(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A failure whose message is a text meant for the user as it stands (shown in a box unchanged).
class UserError : public Error {
public:
    using Error::Error;
};

// The message of any failure: message() of ours, the UTF-8 what() of anything else.
QString messageOf(const std::exception& error);

} // namespace platform
