// The sentence of a lot's payment terms, its day words and its checks, on their own.
#include "bidloader/entryform/frames/PaymentTermsText.h"
#include "support/TestMain.h"

#include <QTest>

using namespace paymentterms;

// Checks how the texts shown for a lot's payment terms become one sentence or, when a check fails,
// a message. Small builders make the terms for a full prepayment, a full deferral and a 70/30
// split, and the tables pass them to termsText() with a session start. The helpers dayWordForm(),
// percentKind() and formOf() are also tested alone. The metatype declarations let the tables carry
// DayCase and TermsShown as column types.
Q_DECLARE_METATYPE(paymentterms::DayCase)
Q_DECLARE_METATYPE(paymentterms::TermsShown)

namespace {

// Stands right after the share, or after "Оплата", in the expected sentences, so a change here
// must be made there too.
const QString kVolume = QStringLiteral("за каждую партию товара");

// A prepayment of 100%: the deferred term and moment stay unset, and the expected sentences have
// no second part.
TermsShown prepaid(const QString& term, const QString& moment)
{
    TermsShown terms;
    terms.volume = kVolume;
    terms.prepaymentShare = QStringLiteral("100");
    terms.prepaymentTerm = term;
    terms.prepaymentMoment = moment;
    terms.deferredShare = QStringLiteral("0");
    return terms;
}

// The mirror of prepaid(): the whole sum is deferred, and the prepayment's term and moment stay
// unset.
TermsShown deferred(const QString& term, const QString& moment)
{
    TermsShown terms;
    terms.volume = kVolume;
    terms.prepaymentShare = QStringLiteral("0");
    terms.deferredShare = QStringLiteral("100");
    terms.deferredTerm = term;
    terms.deferredMoment = moment;
    return terms;
}

TermsShown split(const QString& prepaymentTerm, const QString& prepaymentMoment, const QString& deferredTerm,
    const QString& deferredMoment)
{
    // Taken for its volume, term and moment; the shares of 100 and 0 it sets must be overwritten
    // afterwards with 70 and 30.
    TermsShown terms = prepaid(prepaymentTerm, prepaymentMoment);
    terms.prepaymentShare = QStringLiteral("70");
    terms.deferredShare = QStringLiteral("30");
    terms.deferredTerm = deferredTerm;
    terms.deferredMoment = deferredMoment;
    return terms;
}

// Works on its own copy and sets both dates, so a row passes an empty string for the one it
// doesn't need.
TermsShown withDates(TermsShown terms, const QString& prepaymentDate, const QString& deferredDate)
{
    terms.prepaymentDate = prepaymentDate;
    terms.deferredDate = deferredDate;
    return terms;
}

// The limit for the date checks: 21.12.2026 itself passes, 20.12.2026 is refused.
const QDate kSessionStart(2026, 12, 21);

} // namespace

class TestPaymentTerms : public QObject {
    Q_OBJECT

private slots:
    void dayWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<DayCase>("grammaticalCase");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("words");
        // The sentences use the genitive after "в течение" and the accusative after "за".
        const DayCase gen = DayCase::Genitive;
        const DayCase acc = DayCase::Accusative;
        // Kind 1 gives banking days and kind 2 calendar days. The leading blank is part of the
        // result, so whoever joins the words to the count adds none.
        QTest::newRow("1 genitive") << 1 << gen << 1 << " банковского дня";
        QTest::newRow("1 accusative") << 1 << acc << 1 << " банковский день";
        // The last digit decides: 21 and 101 end in 1 and take the singular, as 1 does.
        QTest::newRow("21 genitive") << 1 << gen << 21 << " банковского дня";
        QTest::newRow("101 accusative") << 1 << acc << 101 << " банковский день";
        // For 2 to 4 the cases differ: 3 gives "дней" in the genitive but "дня" in the accusative.
        QTest::newRow("3 genitive") << 1 << gen << 3 << " банковских дней";
        QTest::newRow("3 accusative") << 1 << acc << 3 << " банковских дня";
        QTest::newRow("24 accusative") << 1 << acc << 24 << " банковских дня";
        QTest::newRow("5 genitive") << 1 << gen << 5 << " банковских дней";
        QTest::newRow("10 accusative") << 1 << acc << 10 << " банковских дней";
        // Counts ending in 11 to 14 break the last-digit rule and take "дней" in both cases. The
        // row for 111 shows that the last two digits are looked at, not the whole number.
        QTest::newRow("11 genitive") << 1 << gen << 11 << " банковских дней";
        QTest::newRow("12 accusative") << 1 << acc << 12 << " банковских дней";
        QTest::newRow("14 accusative") << 1 << acc << 14 << " банковских дней";
        QTest::newRow("111 accusative") << 1 << acc << 111 << " банковских дней";
        // The same number rules with the other adjective.
        QTest::newRow("calendar 1 genitive") << 2 << gen << 1 << " календарного дня";
        QTest::newRow("calendar 1 accusative") << 2 << acc << 1 << " календарный день";
        QTest::newRow("calendar 2 accusative") << 2 << acc << 2 << " календарных дня";
        QTest::newRow("calendar 15 genitive") << 2 << gen << 15 << " календарных дней";
    }

    void dayWords()
    {
        QFETCH(int, kind);
        QFETCH(DayCase, grammaticalCase);
        QFETCH(int, count);
        QFETCH(QString, words);
        QCOMPARE(dayWordForm(kind, grammaticalCase, count), words);
    }

    // Kind 1 is a share of 100, kind 3 a share of 0, and kind 2 a part in between; the row for 1
    // percent keeps a small share from counting as nothing.
    void percentKindFollowsTheShare_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("kind");
        QTest::newRow("all ahead") << "100"
                                   << "1";
        QTest::newRow("nothing ahead") << "0"
                                       << "3";
        QTest::newRow("a part") << "70"
                                << "2";
        QTest::newRow("one percent") << "1"
                                     << "2";
    }

    void percentKindFollowsTheShare()
    {
        QFETCH(QString, share);
        QFETCH(QString, kind);
        QCOMPARE(percentKind(share), kind);
    }

    void sentences_data()
    {
        QTest::addColumn<TermsShown>("terms");
        QTest::addColumn<QDate>("sessionStart");
        QTest::addColumn<QString>("sentence");
        // The moment's words choose the wording: this one gives "в течение" with the genitive, the
        // start of delivery gives "за" with the accusative, and the given date gives "по" with the
        // date in place of a term.
        const QString registration = QStringLiteral("с даты регистрации сделки");
        const QString deliveryStart = QStringLiteral("с даты начала поставки");
        const QString byDate = QStringLiteral("на указанную дату");
        QTest::newRow("prepaid within 1 day") << prepaid("1", registration) << kSessionStart
                                              << "Предоплата 100% за каждую партию товара в течение 1 "
                                                 "банковского дня с даты регистрации сделки";
        QTest::newRow("prepaid 1 day before the start of delivery")
            << prepaid("1", deliveryStart) << kSessionStart
            << "Предоплата 100% за каждую партию товара за 1 банковский день с даты начала поставки";
        // The accusative of 3: "за 3 банковских дня", where "в течение" would need "дней".
        QTest::newRow("prepaid 3 days before") << prepaid("3", deliveryStart) << kSessionStart
                                               << "Предоплата 100% за каждую партию товара за 3 банковских "
                                                  "дня с даты начала поставки";
        QTest::newRow("prepaid within 21 days") << prepaid("21", registration) << kSessionStart
                                                << "Предоплата 100% за каждую партию товара в течение 21 "
                                                   "банковского дня с даты регистрации сделки";
        QTest::newRow("prepaid within 11 days") << prepaid("11", registration) << kSessionStart
                                                << "Предоплата 100% за каждую партию товара в течение 11 "
                                                   "банковских дней с даты регистрации сделки";
        // The term goes through a number, so "007" is written as 7 and takes the day words for 7.
        QTest::newRow("a term typed with a leading zero")
            << prepaid("007", registration) << kSessionStart
            << "Предоплата 100% за каждую партию товара в течение 7 банковских дней с даты регистрации "
               "сделки";
        // The term may stay empty here, because this moment reads the date box instead.
        QTest::newRow("prepaid by a date") << withDates(prepaid("", byDate), "25.12.2026",
            "") << kSessionStart << "Предоплата 100% за каждую партию товара по 25.12.2026";
        // The first day itself is accepted; only an earlier date fails.
        QTest::newRow("prepaid on the session's first day") << withDates(prepaid("", byDate), "21.12.2026",
            "") << kSessionStart << "Предоплата 100% за каждую партию товара по 21.12.2026";
        // A null QDate as the session start switches the date check off, so even a date years
        // before passes.
        QTest::newRow("any date when the session has no start") << withDates(prepaid("", byDate),
            "01.01.2020", "") << QDate() << "Предоплата 100% за каждую партию товара по 01.01.2020";
        // A full deferral begins with "Оплата" and names no percentage, unlike a full prepayment.
        QTest::newRow("deferred within 5 days")
            << deferred("5", QStringLiteral("с даты поставки")) << kSessionStart
            << "Оплата за каждую партию товара в течение 5 банковских дней с даты поставки";
        QTest::newRow("deferred within 1 day")
            << deferred("1", QStringLiteral("с даты поставки")) << kSessionStart
            << "Оплата за каждую партию товара в течение 1 банковского дня с даты поставки";
        QTest::newRow("deferred by a date") << withDates(deferred("", byDate), "",
            "30.12.2026") << kSessionStart << "Оплата за каждую партию товара по 30.12.2026";
        // Two blanks before "и", two after the count: as the parts are joined.
        QTest::newRow("split, the rest until the start of delivery")
            << split("5", registration, "5", QStringLiteral("до начала поставки")) << kSessionStart
            << "Предоплата 70% за каждую партию товара в течение 5 банковских дней с даты регистрации сделки "
               " и "
               "30% до 5  начала поставки";
        // Each part picks its own wording: 2 days before delivery take the accusative "дня", 1 day
        // after it the genitive "дня". The volume is named only in the first part.
        QTest::newRow("split, the rest within days")
            << split("2", deliveryStart, "1", QStringLiteral("с даты поставки")) << kSessionStart
            << "Предоплата 70% за каждую партию товара за 2 банковских дня с даты начала поставки и 30%  в "
               "течение 1 банковского дня с даты поставки";
        // "до" is found whatever its case and keeps its spelling. The count goes in right behind
        // it, without day words: "До начала поставки" with 10 becomes "До 10  начала поставки".
        QTest::newRow("split, \"до\" with a capital")
            << split("5", registration, "10", QStringLiteral("До начала поставки")) << kSessionStart
            << "Предоплата 70% за каждую партию товара в течение 5 банковских дней с даты регистрации сделки "
               " и "
               "30% До 10  начала поставки";
        // "до" inside a word is not the moment "до …": the words stay whole.
        QTest::newRow("split, \"до\" only inside words")
            << split("5", registration, "3", QStringLiteral("с даты подписания документов")) << kSessionStart
            << "Предоплата 70% за каждую партию товара в течение 5 банковских дней с даты регистрации сделки "
               "и "
               "30%  в течение 3 банковских дней с даты подписания документов";
        // The date replaces the term in the prepayment alone; the remaining 30% are still worded
        // with their 5 days.
        QTest::newRow("split, the prepayment by a date")
            << withDates(split("", byDate, "5", QStringLiteral("с даты поставки")), "25.12.2026", "")
            << kSessionStart
            << "Предоплата 70% за каждую партию товара по 25.12.2026 и 30%  в течение 5 банковских дней с "
               "даты "
               "поставки";
    }

    void sentences()
    {
        QFETCH(TermsShown, terms);
        QFETCH(QDate, sessionStart);
        QFETCH(QString, sentence);
        const Sentence built = termsText(terms, sessionStart);
        // Compared before the text, so a row that is refused reports the message and not just an
        // empty sentence.
        QCOMPARE(built.failure, QString());
        QCOMPARE(built.text, sentence);
    }

    void failedChecks_data()
    {
        QTest::addColumn<TermsShown>("terms");
        QTest::addColumn<QString>("message");
        // The messages are compared character by character, with their doubled blanks and quotes.
        const QString prepaymentTerm
            = QStringLiteral("Поле \"Предоплата -> Срок\"  заполнено неправильно!\"");
        const QString deferredTerm = QStringLiteral("Поле \"Отсрочка -> Срок\"  заполнено неправильно!\"");
        const QString registration = QStringLiteral("с даты регистрации сделки");
        const QString delivery = QStringLiteral("с даты поставки");
        const QString byDate = QStringLiteral("на указанную дату");
        QTest::newRow("no prepayment term") << prepaid("", registration) << prepaymentTerm;
        // Zeros alone count as 0 and are refused, whereas "007" among the sentences is a valid 7.
        QTest::newRow("a prepayment term of 0") << prepaid("000", registration) << prepaymentTerm;
        // The term of 5 does not help: the moment asks for a date and none is given. The message
        // still names the term's field.
        QTest::newRow("no prepayment date") << prepaid("5", byDate) << prepaymentTerm;
        // One day before kSessionStart, the nearest date that must fail.
        QTest::newRow("prepaid before the session") << withDates(prepaid("", byDate), "20.12.2026",
            "") << "Дата предоплаты не должна быть меньше даты начала сессии!";
        QTest::newRow("no deferred term") << deferred("", delivery) << deferredTerm;
        QTest::newRow("a deferred term of 0") << deferred("0", delivery) << deferredTerm;
        QTest::newRow("no deferred date") << deferred("5", byDate) << deferredTerm;
        // The date checks have a message for each part: this one speaks of the payment's date, the
        // one above of the prepayment's.
        QTest::newRow("deferred before the session") << withDates(deferred("", byDate), "",
            "01.12.2026") << "Дата оплаты не должна быть меньше даты начала сессии!";
        // Only one part is wrong in each of these two split rows, so each shows that its own part
        // is checked.
        QTest::newRow("split without the prepayment term")
            << split("", registration, "5", delivery) << prepaymentTerm;
        QTest::newRow("split without the deferred term")
            << split("5", registration, "", delivery) << deferredTerm;
        // A split payment words its deferred part in days only.
        QTest::newRow("split with the rest by a date")
            << withDates(split("5", registration, "5", byDate), "", "30.12.2026") << deferredTerm;
    }

    void failedChecks()
    {
        QFETCH(TermsShown, terms);
        QFETCH(QString, message);
        const Sentence built = termsText(terms, kSessionStart);
        QCOMPARE(built.failure, message);
        // A failed check leaves no partial sentence, so a caller finds either a message or a text.
        QCOMPARE(built.text, QString());
    }

    void formSaysWhichBoxesTheSentenceReads()
    {
        // With a prepayment of 100% neither deferred flag is set, so the boxes of the absent part
        // are not read.
        const TermsForm prepaidByDays = formOf(prepaid("5", QStringLiteral("с даты регистрации сделки")));
        QVERIFY(prepaidByDays.prepaymentByDays && !prepaidByDays.prepaymentByDate);
        QVERIFY(!prepaidByDays.deferredByDays && !prepaidByDays.deferredByDate);
        // The moment is recognised in capitals too.
        const TermsForm deferredByDate = formOf(deferred("", QStringLiteral("НА УКАЗАННУЮ ДАТУ")));
        QVERIFY(!deferredByDate.prepaymentByDays && !deferredByDate.prepaymentByDate);
        QVERIFY(deferredByDate.deferredByDate && !deferredByDate.deferredByDays);
        // The two parts are judged apart: the prepayment goes by its date, while the deferred
        // part, with no moment at all, goes by days.
        const TermsForm splitByDays = formOf(split("5", QStringLiteral("на указанную дату"), "5", QString()));
        QVERIFY(splitByDays.prepaymentByDate && splitByDays.deferredByDays);
    }
};

HV_TEST_MAIN(TestPaymentTerms)
#include "tst_paymentterms.moc"
