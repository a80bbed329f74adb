/*
 * Turns the texts shown in the payment-terms boxes into one Russian sentence, or into the message
 * of the first check that fails. The prepayment share decides the path: 100 words only the
 * prepayment, 0 only the deferred payment, anything else joins both parts. Within a part, the text
 * of its moment decides whether a date or a count of days is read. formOf makes the same choices
 * as the wording functions and must be changed together with them, since it tells callers which
 * boxes the sentence used. The functions keep no state between calls.
 */
#include "bidloader/entryform/frames/PaymentTermsText.h"

#include <QRegularExpression>

#include <optional>

namespace paymentterms {

namespace {

QString prepaymentTermMessage()
{
    return QStringLiteral("Поле \"Предоплата -> Срок\"  заполнено неправильно!\"");
}

QString deferredTermMessage()
{
    return QStringLiteral("Поле \"Отсрочка -> Срок\"  заполнено неправильно!\"");
}

bool mentions(const QString& text, const char16_t* keyword)
{
    return text.contains(QStringView(keyword), Qt::CaseInsensitive);
}

// A term is a count of days (or a day of the month) from 1 up.
std::optional<int> termOf(const QString& digits)
{
    // An empty box, a text that is no number and "0" all come out as no term, so the callers need
    // a single test.
    const std::optional<int> value = numberOf(digits);
    return value && *value > 0 ? value : std::nullopt;
}

Sentence failed(const QString& message)
{
    return { QString(), message };
}

// "<head> по <date>": the date must be a date, and not before the session starts.
Sentence byDate(const QString& head, const QString& typed, const QDate& sessionStart,
    const QString& termMessage, const QString& earlyMessage)
{
    const QDate date = QDate::fromString(typed, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return failed(termMessage);
    // The start day itself is accepted: with a session starting 10.01.2027, "10.01.2027" passes
    // and "09.01.2027" is refused.
    if (sessionStart.isValid() && date < sessionStart)
        return failed(earlyMessage);
    return { head + QStringLiteral(" по ") + typed, QString() };
}

Sentence prepaymentText(const TermsShown& terms, const QDate& sessionStart)
{
    const QString head
        = QStringLiteral("Предоплата ") + terms.prepaymentShare + QStringLiteral("% ") + terms.volume;
    // Decided before the term is parsed, so a part paid by a date is not refused for an empty term
    // box.
    if (isDateMoment(terms.prepaymentMoment))
        return byDate(head, terms.prepaymentDate, sessionStart, prepaymentTermMessage(),
            QStringLiteral("Дата предоплаты не должна быть меньше даты начала сессии!"));
    const std::optional<int> days = termOf(terms.prepaymentTerm);
    if (!days)
        return failed(prepaymentTermMessage());
    // Days before the start of something are counted "за", days after it "в течение".
    const bool before = mentions(terms.prepaymentMoment, u"начала");
    // The count is glued to the placeholder "банковских дней" on purpose: the phrase that replaces
    // it brings its own leading blank. For 21 days before a start, "за 21банковских дней" becomes
    // "за 21 банковский день".
    QString text = head + (before ? QStringLiteral(" за ") : QStringLiteral(" в течение "))
        + QString::number(*days) + bankingDays() + QLatin1Char(' ') + terms.prepaymentMoment;
    text.replace(bankingDays(), dayWordForm(1, before ? DayCase::Accusative : DayCase::Genitive, *days));
    return { text, QString() };
}

Sentence deferredText(const TermsShown& terms, const QDate& sessionStart)
{
    const QString head = QStringLiteral("Оплата ") + terms.volume;
    if (isDateMoment(terms.deferredMoment))
        return byDate(head, terms.deferredDate, sessionStart, deferredTermMessage(),
            QStringLiteral("Дата оплаты не должна быть меньше даты начала сессии!"));
    const std::optional<int> days = termOf(terms.deferredTerm);
    if (!days)
        return failed(deferredTermMessage());
    QString text = head + QStringLiteral(" в течение ") + QString::number(*days) + QLatin1Char(' ')
        + bankingDays() + QLatin1Char(' ') + terms.deferredMoment;
    // Here the placeholder was added with a blank before it, so that blank is replaced as well;
    // otherwise the number would be followed by two.
    text.replace(QLatin1Char(' ') + bankingDays(), dayWordForm(1, DayCase::Genitive, *days));
    return { text, QString() };
}

// The deferred part of a split payment. It is worded in days only: a moment paid by a date has no
// wording here and is refused as an unfilled term.
Sentence splitDeferredPart(const TermsShown& terms)
{
    const std::optional<int> days = termOf(terms.deferredTerm);
    if (isDateMoment(terms.deferredMoment) || !days)
        return failed(deferredTermMessage());
    const QString count = QString::number(*days);
    // A moment "до …" takes the count after the word "до" itself; "до" inside another word
    // ("документов", "договора") is no such moment.
    static const QRegularExpression untilWord(
        QStringLiteral("(?<!\\p{L})(до)(?!\\p{L})"), QRegularExpression::CaseInsensitiveOption);
    // This branch returns before any day words are added: the moment's own text follows the count.
    // \1 puts the matched word back in the letter case it had.
    if (terms.deferredMoment.contains(untilWord)) {
        QString moment = terms.deferredMoment;
        moment.replace(untilWord, QStringLiteral("\\1 ") + count + QLatin1Char(' '));
        return { QStringLiteral(" и ") + terms.deferredShare + QStringLiteral("% ") + moment, QString() };
    }
    QString text = QStringLiteral("и ") + terms.deferredShare + QStringLiteral("%  в течение ") + count
        + bankingDays() + QLatin1Char(' ') + terms.deferredMoment;
    text.replace(bankingDays(), dayWordForm(1, DayCase::Genitive, *days));
    return { text, QString() };
}

} // namespace

QString bankingDays()
{
    return QStringLiteral("банковских дней");
}

std::optional<int> numberOf(const QString& digits)
{
    // toInt must accept the whole text: "5" gives 5, while "" and "5 дней" give none.
    bool isNumber = false;
    const int value = digits.toInt(&isNumber);
    return isNumber ? std::optional<int>(value) : std::nullopt;
}

QString dayWordForm(int kind, DayCase grammaticalCase, int count)
{
    const bool banking = kind == 1;
    const bool genitive = grammaticalCase == DayCase::Genitive;
    const QString plural = banking ? QStringLiteral(" банковских") : QStringLiteral(" календарных");
    const int lastTwo = count % 100;
    const int last = count % 10;
    // Tested before the last digit, because 11 ends in 1 and 112 in 12, yet both take the plural
    // "дней".
    if (lastTwo >= 11 && lastTwo <= 19)
        return plural + QStringLiteral(" дней");
    // Reached by 1, 21, 101 and the like, but not by 11 or 111.
    if (last == 1) {
        if (genitive)
            return (banking ? QStringLiteral(" банковского") : QStringLiteral(" календарного"))
                + QStringLiteral(" дня");
        return (banking ? QStringLiteral(" банковский") : QStringLiteral(" календарный"))
            + QStringLiteral(" день");
    }
    // Only the noun depends on the case here: 3 gives " банковских дня" after "за" and "
    // банковских дней" after "в течение".
    if (last >= 2 && last <= 4)
        return plural + (genitive ? QStringLiteral(" дней") : QStringLiteral(" дня"));
    return plural + QStringLiteral(" дней");
}

Share shareOf(const QString& prepaymentShare)
{
    // An empty or unreadable share equals neither 100 nor 0 and so counts as a part; callers that
    // want another meaning for it must fill the box first.
    const std::optional<int> share = numberOf(prepaymentShare);
    if (share == 100)
        return Share::Full;
    if (share == 0)
        return Share::None;
    return Share::Part;
}

QString percentKind(const QString& prepaymentShare)
{
    switch (shareOf(prepaymentShare)) {
    case Share::Full: return QStringLiteral("1");
    case Share::None: return QStringLiteral("3");
    case Share::Part: break;
    }
    return QStringLiteral("2");
}

bool isDateMoment(const QString& moment)
{
    return mentions(moment, u"указанную");
}

int dayKindOf(const QString& dayKindText)
{
    return mentions(dayKindText, u"календарн") ? 2 : 1;
}

TermsForm formOf(const TermsShown& terms)
{
    TermsForm form;
    const Share share = shareOf(terms.prepaymentShare);
    // Share "100" sets only a prepayment flag, "0" only a deferred flag, and "30" one of each.
    if (share != Share::None) {
        form.prepaymentByDate = isDateMoment(terms.prepaymentMoment);
        form.prepaymentByDays = !form.prepaymentByDate;
    }
    if (share == Share::None) {
        form.deferredByDate = isDateMoment(terms.deferredMoment);
        form.deferredByDays = !form.deferredByDate;
    } else if (share == Share::Part) {
        // Set without looking at the moment, because splitDeferredPart words days only and refuses
        // a date moment.
        form.deferredByDays = true;
    }
    return form;
}

QString unchosenListMessage(const TermsShown& terms, const UnchosenLists& unchosen)
{
    if (unchosen.volume)
        return QStringLiteral("Поле \"Объем поставки\"  заполнено неправильно!\"");
    const TermsForm form = formOf(terms);
    // A list without a choice matters only if its part is in the sentence: with a share of 100 an
    // unchosen deferred moment is ignored.
    if (unchosen.prepaymentMoment && (form.prepaymentByDays || form.prepaymentByDate))
        return prepaymentTermMessage();
    if (unchosen.deferredMoment && (form.deferredByDays || form.deferredByDate))
        return deferredTermMessage();
    return {};
}

Sentence termsText(const TermsShown& terms, const QDate& sessionStart)
{
    switch (shareOf(terms.prepaymentShare)) {
    case Share::Full: return prepaymentText(terms, sessionStart);
    case Share::None: return deferredText(terms, sessionStart);
    case Share::Part: break;
    }
    const Sentence prepayment = prepaymentText(terms, sessionStart);
    // When both parts are wrong, the prepayment's message is the one reported.
    if (!prepayment.failure.isEmpty())
        return prepayment;
    const Sentence deferred = splitDeferredPart(terms);
    if (!deferred.failure.isEmpty())
        return deferred;
    return { prepayment.text + QLatin1Char(' ') + deferred.text, QString() };
}

} // namespace paymentterms
