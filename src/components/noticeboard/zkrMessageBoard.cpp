/*
 * Checks the settings, fetches the notices under the wait window and opens the notice window when
 * there is text to show. Execute holds the settings, while the static steps below it work only
 * from their arguments.
 */
#include "components/noticeboard/zkrMessageBoard.h"

#include "components/noticeboard/zkrBackgroundFm.h"
#include "components/noticeboard/zkrMessageBoardFm.h"

namespace noticeboard {

TMessageBoard::TMessageBoard(QObject* owner)
    : QObject(owner)
    , m_caption(QStringLiteral("Доска объявлений"))
{
}

QString TMessageBoard::About() const
{
    return QStringLiteral("TMessageBoard 1.0");
}

bool TMessageBoard::Execute()
{
    // An earlier message must not outlive a new attempt. With both settings empty, only the
    // missing URL is reported.
    m_errorMessage.clear();
    if (m_url.isEmpty())
        m_errorMessage = QStringLiteral("Не задан путь подключения");
    else if (m_softwareId.isEmpty())
        m_errorMessage = QStringLiteral("Не задан идентификатор приложения");
    else
        GetAndShowNotices(m_caption, m_softwareId, m_url, m_proxy.proxy, m_proxy.userName, m_proxy.password);
    return false;
}

void TMessageBoard::GetAndShowNotices(const QString& caption, const QString& softwareId, const QString& url,
    const QString& proxy, const QString& proxyUserName, const QString& proxyPassword)
{
    TfmBackground background({ softwareId, url, { proxy, proxyUserName, proxyPassword } });
    const auto fetched = background.ShowWaiting();
    // A blank answer counts as no notices, so no empty window opens.
    if (!fetched.result || fetched.result->trimmed().isEmpty())
        return;
    ShowMessageBoard(caption, noticeWindowText(*fetched.result));
}

QString TMessageBoard::noticeWindowText(const QString& response)
{
    // The replacement works in place, hence the copy: "A\nB" becomes "A\r\n\r\nB".
    return QString(response).replace(u'\n', QStringLiteral("\r\n\r\n"));
}

} // namespace noticeboard
