/*
 * Asks the locator addresses one after another in a worker and returns the first positive answer,
 * or throws the last failure. The dialog shares locatorUrls() with it, so both agree on which
 * address is the first.
 */
#include "components/pathloader/zkrPathLoaderThread.h"

#include "components/common/WorkerFailure.h"
#include "components/pathloader/zkrPathLoaderIntf.h"
#include "soap/SoapChannel.h"
#include "soap/SoapError.h"

#include <QRegularExpression>

namespace pathloader {

using components::StatusWording;
using components::WorkerError;
using components::WorkerFailure;

QStringList locatorUrls(const QString& urlText)
{
    QStringList urls;
    for (const QString& line : urlText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // Blank lines vanish here, so a text of only spaces and line breaks gives an empty list.
        const QString url = line.trimmed();
        if (!url.isEmpty())
            urls.append(url);
    }
    return urls;
}

QString noLocatorUrlText()
{
    return QStringLiteral("Не задан адрес сервера подключения");
}

TPathLoaderThread::TPathLoaderThread(PathLoaderInputs inputs)
    : TypedWorker(StatusWording::ServiceLocation)
    , m_inputs(std::move(inputs))
{
}

PathLoaderReplyTexts TPathLoaderThread::call()
{
    const QStringList urls = locatorUrls(m_inputs.pathLoaderURL);
    if (urls.isEmpty())
        throw WorkerError({ noLocatorUrlText(), 0 });

    soap::SoapChannel& channel = this->channel();
    channel.setProxy(m_inputs.proxy);
    WorkerFailure lastFailure;
    for (const QString& url : urls) {
        // Checked before each address, so an abandoned attempt does not go on to the next one.
        if (stopRequested())
            throw components::WorkerAbort();
        channel.setUrl(QUrl(url + QLatin1String(pathLoaderServicePath)));
        try {
            const PathLoaderAnswer answer = GetDllPathAndMenu(channel, m_inputs.softwareId, m_inputs.menuId);
            if (answer.result)
                return { answer.menu, answer.paths };
            // The dialog treats -1 specially: it disables the proxy edits and changes the status
            // line.
            lastFailure = { answer.msg, -1 };
        } catch (const soap::SoapError& e) {
            lastFailure = components::soapFailure(e, StatusWording::ServiceLocation);
        }
    }
    // The list was not empty, so at least one pass has filled lastFailure by now.
    throw WorkerError(lastFailure);
}

} // namespace pathloader
