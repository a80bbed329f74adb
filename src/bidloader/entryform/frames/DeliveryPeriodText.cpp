/*
 * Checks a delivery period and words it for the cell. The wording is picked by words found in the
 * method's text, tried in a fixed order, and the first match decides which dates are needed. Each
 * path ends in said(), in refused(), or in an empty phrase, so text and failure are never both
 * filled.
 */
#include "bidloader/entryform/frames/DeliveryPeriodText.h"

namespace deliveryperiod {

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

bool mentions(const QString& text, const QString& word)
{
    return text.contains(word, Qt::CaseInsensitive);
}

// An unset date would compare as earlier than a set one, so callers test the date's validity
// first.
bool before(const QDate& date, const QDate& sessionStart)
{
    return sessionStart.isValid() && date < sessionStart;
}

Phrase said(const QString& text)
{
    // Trimming removes the leading space of the "с … по …" wording, which has no term in front.
    return { text.trimmed(), {} };
}

Phrase refused(const QString& message)
{
    return { {}, message };
}

const QString kNoEndDate
    = QStringLiteral("Не заполнено или неправильно заполнено поле \"Дата окончания поставки\"!");
const QString kEndBeforeSession
    = QStringLiteral("Дата окончания поставки не должна быть меньше даты начала сессии!");

} // namespace

Phrase periodText(const PeriodShown& shown, const QDate& sessionStart)
{
    const QString& term = shown.term;
    const QString& method = shown.method;
    const QString start = shown.start.toString(kDateFormat);
    const QString end = shown.end.toString(kDateFormat);
    if (term.isEmpty())
        return refused(QStringLiteral("Не заполнено поле \"Срок поставки\"!"));
    // This test comes first, so a method that also mentions "поставки" is still worded here,
    // without any date check.
    if (mentions(method, QStringLiteral("регистрации")))
        return said(term + QLatin1Char(' ') + method);
    if (mentions(method, QStringLiteral("поставки"))) {
        if (!shown.start.isValid())
            return refused(
                QStringLiteral("Не заполнено или неправильно заполнено поле \"Дата начала поставки\"!"));
        if (before(shown.start, sessionStart))
            return refused(QStringLiteral("Дата начала поставки не должна быть меньше даты начала сессии!"));
        // The end date is optional at this point, but one that is set must pass even when the
        // wording below leaves it out.
        if (shown.end.isValid() && before(shown.end, sessionStart))
            return refused(kEndBeforeSession);
        // Only a term that itself mentions "поставки" needs an end date; other terms are followed
        // by the start date alone.
        if (!mentions(term, QStringLiteral("поставки")))
            return said(term + QStringLiteral(" с ") + start);
        if (!shown.end.isValid())
            return refused(kNoEndDate);
        if (shown.end < shown.start)
            return refused(
                QStringLiteral("Дата окончания поставки не должна быть меньше даты начала поставки!"));
        return said(QStringLiteral(" с ") + start + QStringLiteral(" по ") + end);
    }
    // Here the start date is neither checked nor shown.
    if (method.contains(QLatin1Char('-'))) {
        if (!shown.end.isValid())
            return refused(kNoEndDate);
        if (before(shown.end, sessionStart))
            return refused(kEndBeforeSession);
        return said(QStringLiteral("по ") + end);
    }
    if (mentions(method, QStringLiteral("поступления ")))
        return said(term + QLatin1Char(' ') + method);
    return {};
}

} // namespace deliveryperiod
