/*
 * Keeps the log of one update attempt and uses its file to probe the folder. checkWriteAccess()
 * has to come first, since it opens the file that write() appends to until close().
 */
#include "updater/UpdateLog.h"

#include "platform/FormatSettings.h"

#include <QDir>

namespace {

// The long time format of the Russian regional settings.
const QString LongTimeFormat = QStringLiteral("H:mm:ss");

} // namespace

bool UpdateLog::checkWriteAccess(const QString& folder)
{
    close();
    m_file.setFileName(QDir(folder).filePath(fileName()));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_file.close();
    // The result is kept while the log is reopened: a failed delete answers false, yet the log can
    // be open for writing.
    const bool deleted = m_file.remove();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return deleted;
}

void UpdateLog::write(const QString& text)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line(QDateTime::currentDateTime(), text));
    // Flushed per line, so earlier events survive if the program ends abruptly.
    m_file.flush();
}

void UpdateLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

QByteArray UpdateLog::line(const QDateTime& time, const QString& text)
{
    const QString stamp = time.toString(
        platform::FormatSettings::global().shortDateFormat + QLatin1Char(' ') + LongTimeFormat);
    return (stamp + QStringLiteral("   ") + text + QStringLiteral("\r\n")).toUtf8();
}
