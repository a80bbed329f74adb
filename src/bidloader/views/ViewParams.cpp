/*
 * Builds the request string in two parts, head() and filters(). Text passes through cleanField()
 * as it is appended, so the only separators in the result are those written here.
 */
#include "bidloader/views/ViewParams.h"

namespace viewparams {

bool sendsTrader(const QString& viewKind)
{
    const QString kind = viewKind.trimmed();
    return kind == QStringLiteral("Мои заявки") || kind == QStringLiteral("Мои заявки, отклоненные отделом")
        || kind == QStringLiteral("Заявки участника торгов");
}

QString cleanField(const QString& text)
{
    QString cleaned = text;
    cleaned.replace(QLatin1Char(';'), QLatin1Char(' '));
    return cleaned;
}

QString head(int session, const QString& direction, const QString& viewKind, int trader)
{
    QString text = QString::number(session) + u';' + cleanField(direction) + u';';
    // Both branches write two fields, so whatever follows keeps its position: session 12,
    // direction 1 and trader 7 give "12;1;7;Мои заявки;", while another kind X gives "12;1;X;;".
    if (sendsTrader(viewKind))
        text += QString::number(trader) + u';' + cleanField(viewKind.trimmed()) + u';';
    else
        text += cleanField(viewKind) + QLatin1String(";;");
    return text;
}

QString filters(
    const QStringList& cellTexts, const std::optional<QString>& analogText, const QString& currentSession)
{
    QString text;
    // An empty cell still writes its separator and so holds its place.
    for (const QString& cell : cellTexts)
        text += cleanField(cell) + u';';
    if (analogText)
        text += QLatin1String("_analog: ") + cleanField(*analogText) + u';';
    text += cleanField(currentSession) + u';';
    return text;
}

} // namespace viewparams
