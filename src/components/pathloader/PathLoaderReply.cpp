/*
 * Turns the two texts of a locator reply into menu captions and service addresses. Both texts go
 * through the same line splitting, so a caption's position is also the number of its line in the
 * paths text.
 */
#include "components/pathloader/PathLoaderReply.h"

#include <QRegularExpression>

namespace pathloader {
namespace {

constexpr int servicePathCount = 4; // base, update, sign-in, notices

} // namespace

QStringList textLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // CR LF must stand first in the pattern: with CR ahead of it, one such break would count as
    // two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.last().isEmpty())
        lines.removeLast(); // the break after the last line
    return lines;
}

QStringList menuCaptions(const QString& menu)
{
    return textLines(menu);
}

QStringList connectionPaths(const QString& paths, int index, const QString& caption)
{
    const QStringList lines = textLines(paths);
    const QString line = index >= 0 && index < lines.size() ? lines.at(index) : QString();
    if (line.isEmpty())
        throw PathLoaderReplyError(
            QStringLiteral("Сервер подключения не передал адреса сервисов для подключения «%1»")
                .arg(caption));
    // TABs become line breaks, so a TAB after the fourth address adds no empty fifth one.
    QStringList urls = textLines(QString(line).replace(u'\t', QStringLiteral("\r\n")));
    if (urls.size() < servicePathCount)
        throw PathLoaderReplyError(QStringLiteral(
            "Сервер подключения передал для подключения «%1» неполный список адресов сервисов: %2 из %3")
                                       .arg(caption)
                                       .arg(urls.size())
                                       .arg(servicePathCount));
    return urls;
}

} // namespace pathloader
