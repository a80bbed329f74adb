#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

// "update.log" in the program folder: one line per event of the current attempt ("<date> <time>",
// three blanks, the text, CR LF), UTF-8. Each attempt starts it afresh.
class UpdateLog {
public:
    static QString fileName() { return QStringLiteral("update.log"); }

    // Creates (empties) the log in folder, closes and deletes it, then creates it again and keeps it
    // open. The answer is whether the delete succeeded, i.e. whether files in the folder can be
    // replaced; when not even the first create works the answer is no and the log stays closed.
    bool checkWriteAccess(const QString& folder);

    bool isOpen() const { return m_file.isOpen(); }
    // Appends one line with the current time; nothing happens when the log is closed.
    void write(const QString& text);
    void close();

    // One line as written to the file.
    static QByteArray line(const QDateTime& time, const QString& text);

private:
    QFile m_file;
};
