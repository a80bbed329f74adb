#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace dataset {

// A failure of a dataset operation (a missing field, a value of the wrong type, a call in the wrong
// state) or of a data packet read from the server. The message says what and where.
class DataSetError : public std::exception {
public:
    explicit DataSetError(QString message);

    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace dataset
