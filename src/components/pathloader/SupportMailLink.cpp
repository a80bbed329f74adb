/*
 * Assembles a support mail link from the clicked link and the fields of a request, and gives the
 * running program's path or bare name.
 */
#include "components/pathloader/SupportMailLink.h"

#include "platform/FormatSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pathloader {

QUrl supportMailUrl(const QString& mailtoLink, const SupportRequest& request)
{
    const QString crlf = QStringLiteral("\r\n");
    QString body = QStringLiteral("Error message: ") + request.errorMessage + crlf;
    body
        += QStringLiteral("Time = ") + platform::FormatSettings::global().dateTimeToText(request.time) + crlf;
    body += QStringLiteral("Application = ") + request.applicationName + crlf;
    body += QStringLiteral("Title = ") + request.title + crlf;
    body += QStringLiteral("ID = ") + request.softwareId;
    // The menu id shares the line of the software id: "ID = A : B", or just "ID = A" when it is
    // empty.
    if (!request.menuId.isEmpty())
        body += QStringLiteral(" : ") + request.menuId;
    body += crlf;
    // Numbering starts at zero. The index is filled in before the address, so a percent sign in an
    // address is not taken for a placeholder.
    for (int i = 0; i < request.locatorUrls.size(); ++i)
        body += QStringLiteral("URL[%1] = %2").arg(i).arg(request.locatorUrls.at(i)) + crlf;

    // "mailto:" itself is seven characters; the address keeps its "@".
    const QString address = mailtoLink.mid(7);
    const QByteArray encoded = QByteArrayLiteral("mailto:") + QUrl::toPercentEncoding(address, "@")
        + "?subject=" + QUrl::toPercentEncoding(QStringLiteral("PathLoader Error"))
        + "&Body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString GetApplicationName(bool full)
{
    const QString path = QCoreApplication::applicationFilePath();
    // Only the last extension is cut: "loader.v2.bin" gives "loader.v2".
    return full ? path : QFileInfo(path).completeBaseName();
}

} // namespace pathloader
