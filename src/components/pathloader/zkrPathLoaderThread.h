#pragma once

#include "components/common/ComponentWorker.h"
#include "soap/ProxySettings.h"

#include <QString>
#include <QStringList>

namespace pathloader {

// What the connection dialog hands a locator attempt when it starts (its get-data).
struct PathLoaderInputs {
    QString pathLoaderURL; // the locator base URLs, one a line
    soap::TProxySettings proxy;
    QString softwareId;
    QString menuId;
};

// What a successful attempt hands the dialog (its send-data): the locator's Menu and Paths texts.
struct PathLoaderReplyTexts {
    QString menuList;
    QString pathList;
};

// One attempt of service location: asks the locator URLs in order, skipping blank lines; the first
// that answers True wins. A failure moves on to the next URL; only the last URL's failure is
// reported: the locator's own text with code -1 when it answered False, a failed HTTP exchange
// worded by the service-location table with its status. A list without any URL is reported too,
// so the dialog never waits for ever.
class TPathLoaderThread : public components::TypedWorker<PathLoaderReplyTexts> {
public:
    explicit TPathLoaderThread(PathLoaderInputs inputs);

protected:
    PathLoaderReplyTexts call() override;

private:
    PathLoaderInputs m_inputs;
};

// The locator URLs of a URL text that hold more than blanks, trimmed.
QStringList locatorUrls(const QString& urlText);

// The failure reported when the URL text holds no locator URL.
QString noLocatorUrlText();

} // namespace pathloader
