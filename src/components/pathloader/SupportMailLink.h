#pragma once

#include <QDateTime>
#include <QStringList>
#include <QUrl>

namespace pathloader {

// What a support request from the connection dialog tells the support team.
struct SupportRequest {
    QString errorMessage;
    QDateTime time;
    QString applicationName;
    QString title; // the dialog's caption
    QString softwareId;
    QString menuId;
    QStringList locatorUrls;
};

// The mail link that opens a support request: the clicked "mailto:" link with a subject and a body
// naming the error, the time, the program, the dialog, the identifiers and every locator address.
// Every field is percent-encoded as a whole, so no text in it (an error text above all) can end its
// field or add a header or a recipient.
QUrl supportMailUrl(const QString& mailtoLink, const SupportRequest& request);

// The program's file name without folder and extension, or (full) its whole path.
QString GetApplicationName(bool full);

} // namespace pathloader
