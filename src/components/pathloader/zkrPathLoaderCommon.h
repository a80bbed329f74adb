#pragma once

#include "components/pathloader/BrowserFolders.h"

#include <QString>
#include <QUrl>

// Where the connection dialog finds proxy addresses to offer: the system proxy and the proxy set in
// the user's default browser. Everything here only reads; a missing file, key or value gives an empty
// text and is not reported. A proxy address is as a rule "host:port", but whatever the source holds.
namespace pathloader {

// The kind of the default browser. The values are also the tags of the dialog's proxy popup items.
enum TBrowserKind : int {
    bkIE = 0,
    bkFirefox = 1,
    bkOpera = 2,
    bkChrome = 3,
    bkSafari = 4,
    bkOther = 5,
};

// The program file of the default browser (from its desktop entry); empty when none is set.
QString GetDefaultBrowserPath(const BrowserFolders& folders);

// The kind a browser program file stands for, judged by its file name alone.
TBrowserKind browserKindOfProgram(const QString& programPath);
TBrowserKind GetDefaultBrowserKind(const BrowserFolders& folders);

// The system proxy as the SOAP channels use it for the given locator address ("host:port", user name
// and password left out); empty when that address goes direct.
QString GetIEProxy(const QUrl& locatorUrl);

QString GetOperaProxy(const BrowserFolders& folders);
QString GetFirefoxProxy(const BrowserFolders& folders);

// The default browser's proxy: Firefox's or Opera's own setting, the system proxy for every other kind.
QString GetBrowserProxy(const BrowserFolders& folders, const QUrl& locatorUrl);

// What the connection dialog offers for import, read once when it opens.
struct ProxyImportSources {
    TBrowserKind browserKind = bkOther;
    QString systemProxy; // offered by the popup item of tag bkIE
    QString browserProxy; // offered by the popup item of the default browser's kind
};

ProxyImportSources readProxyImportSources(
    const QUrl& firstLocatorUrl, const BrowserFolders& folders = BrowserFolders::fromEnvironment());

} // namespace pathloader
