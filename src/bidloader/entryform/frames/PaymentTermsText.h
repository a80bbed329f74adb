#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The Russian sentence a lot's payment terms read as in the "usl_opl" cell, and the checks the terms
// must pass before they are stored. Pure: no widgets, no exchange.
namespace paymentterms {

// The case the day phrase takes: after " в течение " (genitive) or after " за " (accusative).
enum class DayCase { Genitive = 1, Accusative = 2 };

// The words for `count` days, each preceded by a blank: kind 1 banking days, any other kind calendar
// days (" банковского дня", " календарных дней", " банковский день"…).
QString dayWordForm(int kind, DayCase grammaticalCase, int count);

// What a day-kind box offers: banking days, all there is to choose.
QString bankingDays();

// The number typed into a share or term box; none when the box holds no number.
std::optional<int> numberOf(const QString& digits);

// How much is paid ahead: all of it (a share of 100), nothing (0) or a part (anything else).
enum class Share { Full, None, Part };
Share shareOf(const QString& prepaymentShare);
// The share kind the moment lists are asked for: "1" all ahead, "3" nothing ahead, "2" a part.
QString percentKind(const QString& prepaymentShare);

// A moment paid by a date rather than within a number of days.
bool isDateMoment(const QString& moment);
// The day kind a day-kind box stands for: 2 calendar days, 1 banking days.
int dayKindOf(const QString& dayKindText);

// The terms as the frame shows them: texts of its boxes, terms as digits, dates as "dd.mm.yyyy".
struct TermsShown {
    QString volume;
    QString prepaymentShare;
    QString prepaymentTerm;
    QString prepaymentMoment;
    QString prepaymentDate;
    QString deferredShare;
    QString deferredTerm;
    QString deferredMoment;
    QString deferredDate;
};

// Which of the boxes the sentence reads: a part paid by days reads its term, a part paid by a date
// its date. The record keeps exactly what the sentence reads, so the two never disagree.
struct TermsForm {
    bool prepaymentByDays = false;
    bool prepaymentByDate = false;
    bool deferredByDays = false;
    bool deferredByDate = false;
};
TermsForm formOf(const TermsShown& terms);

// Which of the frame's lists show no choice though they offer options (a stored choice the list no
// longer offers shows none).
struct UnchosenLists {
    bool volume = false;
    bool prepaymentMoment = false;
    bool deferredMoment = false;
};
// The message refusing terms while a list the sentence reads awaits a choice: the volume's, or the
// message of the part whose moment is missing; empty when nothing awaits a choice.
QString unchosenListMessage(const TermsShown& terms, const UnchosenLists& unchosen);

// The sentence, or the message of the first check that failed (then the text is empty).
struct Sentence {
    QString text;
    QString failure;
};
// `sessionStart` null: no date is before it.
Sentence termsText(const TermsShown& terms, const QDate& sessionStart);

} // namespace paymentterms
