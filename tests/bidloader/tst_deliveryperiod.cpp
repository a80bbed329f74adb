// The delivery-period frame of the bid-entry form, driven as a user drives it against the fake
// exchange: the popup of a lot's "delivery_period" cell, the method and term lists, the dates and
// the checks with their messages, and after each step the cell and the row's side columns.
#include "FrameDriving.h"

#include "bidloader/entryform/frames/LotFrame.h"
#include "platform/FormatSettings.h"
#include "support/MessageBoxScript.h"
#include "support/SavePress.h"
#include "support/TestMain.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QToolButton>

using namespace framedriving;
using testsupport::named;

namespace {

// The rows below show the id saved with each text: methods 3 (kDelivery), 4 (kRegistration), 5
// (kNoStart) and 6 (kPrepaymentArrival), terms 20 (kToEnd), 21 (kTenDays) and 22 (kByEndOfYear).
// The first four constants are methods, the last three terms.
const QString kDelivery = QStringLiteral("с даты поставки");
const QString kRegistration = QStringLiteral("с даты регистрации сделки");
const QString kNoStart = QStringLiteral("-");
const QString kPrepaymentArrival = QStringLiteral("с даты поступления предоплаты");
const QString kToEnd = QStringLiteral("в течение 30 дней с даты поставки до окончания срока");
const QString kTenDays = QStringLiteral("в течение 10 банковских дней");
const QString kByEndOfYear = QStringLiteral("не позднее 31.12.2027");

// The order is relied on by index: the tests read 0 as the term, 2 as the method, 4 and 5 as the
// two dates, and one expects exactly six empty texts. A column added or moved here changes every
// expected list.
const QStringList kSideColumns = { "stat_term", "stat_code_49", "delivery_method", "stat_code_50",
    "DELIVERY_DATE_BEGIN", "DELIVERY_DATE_END" };

// What a user chooses and types; an empty text leaves that control alone.
struct Period {
    QString method;
    QString term;
    QString start;
    QString end;
};

} // namespace

// Lets Period travel through QTest::addColumn and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Period)

class TestDeliveryPeriod : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class: started once in initTestCase(), while the form is set up
    // before and torn down after each test and each data row, so no row sees another's lots.
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }
    // Asks the form for its frame on each call instead of keeping a pointer, so the tests drive
    // the frame of the form that init() has just set up.
    LotFrame& frame() { return *form().frames().lotFrame(EditorKind::DeliveryPeriod); }
    QModelIndex cellOf(const QModelIndex& lot) const
    {
        return m_x.at(lot, QStringLiteral("delivery_period"));
    }
    // Finds a control by object name inside this form's delivery-period frame, so the names in the
    // tests have to match the frame's own.
    template<typename Control> Control* control(const char* name) { return named<Control>(frame(), name); }

    // Reads the row's cells as text in the order of kSideColumns. An unset cell reads as an empty
    // text, which is why unused dates are expected as "".
    QStringList sideColumns(const QModelIndex& row)
    {
        QStringList values;
        for (const QString& column : kSideColumns)
            values.append(m_x.text(row, column));
        return values;
    }

    // The order matters: choosing a method can clear or replace the term and the dates, and the
    // term decides whether the end date is switched on. Dates picked earlier would be lost or
    // refused.
    void enter(const Period& period)
    {
        if (!period.method.isEmpty())
            choose(control<QComboBox>("begin_period_Combo"), period.method);
        if (!period.term.isEmpty())
            choose(control<QComboBox>("delivery_period_Combo"), period.term);
        if (!period.start.isEmpty())
            pickDate(control<OptionalDateEdit>("start_date_Edit"), period.start);
        if (!period.end.isEmpty())
            pickDate(control<OptionalDateEdit>("end_date_Edit"), period.end);
    }

    bool startOn() { return control<OptionalDateEdit>("start_date_Edit")->isEnabled(); }
    bool endOn() { return control<OptionalDateEdit>("end_date_Edit")->isEnabled(); }

private slots:
    void initTestCase() { m_x.start(); }
    // The dates in the tests lie around this day: 21.12.2026 is still accepted as a start, while
    // 20.12.2026 is refused as earlier than the session.
    void init() { m_x.setUpForm(QStringLiteral("21.12.2026 10:00")); }
    void cleanup() { m_x.tearDown(); }

    void opensWithTheExchangesMethods()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        auto* methods = control<QComboBox>("begin_period_Combo");
        QCOMPARE(methods->count(), 4);
        QCOMPARE(methods->itemText(0), kDelivery);
        QCOMPARE(methods->currentIndex(), -1); // the row names no method yet
        QVERIFY(!startOn());
        QVERIFY(!endOn());
        // Button2 leaves the frame without saving, Button1 saves.
        press(control<QPushButton>("Button2"));
        // The editor may go only once events are processed, so its closing is polled for rather
        // than checked at once.
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        // Stricter than comparing texts: the cell must hold no value at all, not merely an empty
        // one.
        QVERIFY(form().cell(lot, u"delivery_period").isUnset());
    }

    // One popup stays open throughout, and each enter() starts from what the step before left
    // behind.
    void choicesSwitchTheDates()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        // Method 3 asks for the start only; its term 20 for both dates.
        enter({ kDelivery, kTenDays, {}, {} });
        QVERIFY(startOn());
        QVERIFY(!endOn());
        // Only the term changes, the method stays kDelivery. Both dates are filled so that the
        // next step has something to clear.
        enter({ {}, kToEnd, "22.12.2026", "30.12.2026" });
        QVERIFY(startOn());
        QVERIFY(endOn());
        // No start with "-": the start is cleared and switched off, the end stays on, a term is chosen.
        enter({ kNoStart, {}, {}, {} });
        QVERIFY(!startOn());
        QVERIFY(control<OptionalDateEdit>("start_date_Edit")->isEmpty());
        QVERIFY(control<OptionalDateEdit>("end_date_Edit")->isEmpty());
        QVERIFY(endOn());
        // Nobody chose this term: the step passed an empty one, so the frame picked it itself on
        // the change to "-".
        QCOMPARE(control<QComboBox>("delivery_period_Combo")->currentText(), kByEndOfYear);
        // A method without dates clears the term and both dates.
        enter({ kRegistration, {}, {}, {} });
        QVERIFY(!startOn());
        QVERIFY(!endOn());
        QCOMPARE(control<QComboBox>("delivery_period_Combo")->currentText(), QString());
        press(control<QPushButton>("Button2"));
    }

    void savesThePhraseAndTheSideColumns_data()
    {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("columns");
        // With no dates the phrase is the term followed by the method, and both date columns stay
        // empty.
        QTest::newRow("from registration") << Period { kRegistration, kByEndOfYear, {}, {} }
                                           << "не позднее 31.12.2027 с даты регистрации сделки"
                                           << QStringList { kByEndOfYear, "22", kRegistration, "4", "", "" };
        // A start date takes the place of the method's words: "с даты поставки" becomes "с
        // 21.12.2026". The day is also the earliest one allowed, equal to the session's.
        QTest::newRow("from delivery on the session's first day")
            << Period { kDelivery, kTenDays, "21.12.2026", {} } << "в течение 10 банковских дней с 21.12.2026"
            << QStringList { kTenDays, "21", kDelivery, "3", "21.12.2026", "" };
        // Term 20 drops out of the phrase, which is built from the two dates alone, but its text
        // and id still go to the side columns.
        QTest::newRow("from delivery to an end")
            << Period { kDelivery, kToEnd, "22.12.2026", "30.12.2026" } << "с 22.12.2026 по 30.12.2026"
            << QStringList { kToEnd, "20", kDelivery, "3", "22.12.2026", "30.12.2026" };
        // The row names no term, yet term 22 is expected: the frame chooses it for "-". The phrase
        // has only its end part, "по 31.12.2026".
        QTest::newRow("no start") << Period { kNoStart, {}, {}, "31.12.2026" } << "по 31.12.2026"
                                  << QStringList { kByEndOfYear, "22", kNoStart, "5", "", "31.12.2026" };
        QTest::newRow("from the prepayment")
            << Period { kPrepaymentArrival, kByEndOfYear, {}, {} }
            << "не позднее 31.12.2027 с даты поступления предоплаты"
            << QStringList { kByEndOfYear, "22", kPrepaymentArrival, "6", "", "" };
    }

    void savesThePhraseAndTheSideColumns()
    {
        QFETCH(Period, period);
        QFETCH(QString, phrase);
        QFETCH(QStringList, columns);
        // Taken before the popup opens, to prove later that saving leaves the process-wide date
        // format as it was.
        const QString dateFormat = platform::FormatSettings::global().shortDateFormat;
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter(period);
        press(control<QPushButton>("Button1"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QCOMPARE(m_x.text(lot, QStringLiteral("delivery_period")), phrase);
        QCOMPARE(sideColumns(lot), columns);
        QCOMPARE(platform::FormatSettings::global().shortDateFormat, dateFormat);
        // The text comparison above would also pass for a date stored as a string; this one
        // requires a real QDate in the cell.
        if (!period.start.isEmpty())
            QCOMPARE(form().cell(lot, u"DELIVERY_DATE_BEGIN").value().typeId(), QMetaType::QDate);

        // Opened again, the frame shows what was saved.
        QVERIFY(openPopup(m_x, cellOf(lot)));
        QCOMPARE(control<QComboBox>("begin_period_Combo")->currentText(), columns[2]);
        QCOMPARE(control<QComboBox>("delivery_period_Combo")->currentText(), columns[0]);
        QCOMPARE(control<OptionalDateEdit>("start_date_Edit")->dateText(), columns[4]);
        QCOMPARE(control<OptionalDateEdit>("end_date_Edit")->dateText(), columns[5]);
        // Leaving the reopened frame without saving must not touch the phrase either.
        press(control<QPushButton>("Button2"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QCOMPARE(m_x.text(lot, QStringLiteral("delivery_period")), phrase);
    }

    void aFailedCheckKeepsTheFrameOpen_data()
    {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QString>("message");
        // Method 4 needs no dates, so the missing term is the only thing left to complain about.
        QTest::newRow("no term") << Period { kRegistration, {}, {}, {} }
                                 << "Не заполнено поле \"Срок поставки\"!";
        QTest::newRow("no start date") << Period { kDelivery, kTenDays, {},
            {} } << "Не заполнено или неправильно заполнено поле \"Дата начала поставки\"!";
        QTest::newRow("start before the session") << Period { kDelivery, kTenDays, "20.12.2026",
            {} } << "Дата начала поставки не должна быть меньше даты начала сессии!";
        // The end is before both the session (21.12) and the start (22.12), so the row also fixes
        // which check speaks first: the session's.
        QTest::newRow("end before the session") << Period { kDelivery, kToEnd, "22.12.2026",
            "20.12.2026" } << "Дата окончания поставки не должна быть меньше даты начала сессии!";
        QTest::newRow("no end date") << Period { kDelivery, kToEnd, "22.12.2026",
            {} } << "Не заполнено или неправильно заполнено поле \"Дата окончания поставки\"!";
        // The end equals the session's day and passes that check, so only the comparison with the
        // start, one day later, can fail.
        QTest::newRow("end a day before the start") << Period { kDelivery, kToEnd, "22.12.2026",
            "21.12.2026" } << "Дата окончания поставки не должна быть меньше даты начала поставки!";
        QTest::newRow("no start and no end") << Period { kNoStart, {}, {},
            {} } << "Не заполнено или неправильно заполнено поле \"Дата окончания поставки\"!";
        QTest::newRow("no start, end before the session") << Period { kNoStart, {}, {},
            "20.12.2026" } << "Дата окончания поставки не должна быть меньше даты начала сессии!";
    }

    void aFailedCheckKeepsTheFrameOpen()
    {
        QFETCH(Period, period);
        QFETCH(QString, message);
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter(period);
        // Taken from the controls, not from the row, because the frame may have chosen something
        // itself, such as the term for "-".
        const QString method = control<QComboBox>("begin_period_Combo")->currentText();
        const QString term = control<QComboBox>("delivery_period_Combo")->currentText();
        const QString start = control<OptionalDateEdit>("start_date_Edit")->dateText();
        const QString end = control<OptionalDateEdit>("end_date_Edit")->dateText();
        {
            // The answer is queued before the press because the box is shown, and has to be
            // answered, while the press is still being handled. The block ends the script before
            // the frame is used further.
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            press(control<QPushButton>("Button1"));
            // Exactly one message is expected: the checks stop at the first failure.
            QCOMPARE(boxes.texts(), QStringList { message });
            QCOMPARE(boxes.shown().first().caption, QString());
            QCOMPARE(boxes.shown().first().buttons, platform::MsgButtons::Ok);
        }
        // Gives a close still waiting in the event queue time to happen; checked at once, the
        // frame could look open and vanish a moment later.
        QTest::qWait(50);
        QVERIFY(isOpen(m_x, cellOf(lot)));
        QCOMPARE(control<QComboBox>("begin_period_Combo")->currentText(), method);
        QCOMPARE(control<QComboBox>("delivery_period_Combo")->currentText(), term);
        QCOMPARE(control<OptionalDateEdit>("start_date_Edit")->dateText(), start);
        QCOMPARE(control<OptionalDateEdit>("end_date_Edit")->dateText(), end);
        QVERIFY(form().cell(lot, u"delivery_period").isUnset());
        // A failed check writes nothing, not even the columns whose values were valid.
        QCOMPARE(sideColumns(lot), QStringList(6, QString()));
        press(control<QPushButton>("Button2"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QVERIFY(form().cell(lot, u"delivery_period").isUnset());
    }

    // "Сохранить" pressed while a date is still being typed saves the typed date, whether the focus
    // leaves the box (a click) or not (a press of the button that leaves the focus).
    void saveTakesTheDateStillTyped_data() { testsupport::addSavePressRows(); }

    void saveTakesTheDateStillTyped()
    {
        QFETCH(bool, focusLeaves);
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        // The start is left empty here, so the date saved below can come only from the typed
        // digits.
        enter({ kDelivery, kTenDays, {}, {} });
        auto* start = control<OptionalDateEdit>("start_date_Edit");
        start->setFocus();
        // Typed key by key instead of through pickDate(), with nothing afterwards to finish the
        // entry; the digits 23122026 stand for 23.12.2026.
        QTest::keyClicks(start, QStringLiteral("23122026"));
        testsupport::pressSave(control<QPushButton>("Button1"), focusLeaves);
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QCOMPARE(m_x.text(lot, QStringLiteral("delivery_period")),
            QStringLiteral("в течение 10 банковских дней с 23.12.2026"));
        QCOMPARE(m_x.text(lot, QStringLiteral("DELIVERY_DATE_BEGIN")), QStringLiteral("23.12.2026"));
    }

    // Term 20 carries the end date however the exchange words it: reopened and saved unchanged, the
    // period keeps its end date.
    void reopenedTerm20KeepsItsEndDate()
    {
        const QString term20 = QStringLiteral("в течение 30 дней с даты поставки");
        // Placed ahead of the fake's own replies before the popup opens, and matched only for
        // method 3, so the term list of kDelivery has the reworded term 20 and term 21.
        m_x.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"), QStringLiteral("term_OP"),
            QJsonObject { { "when", QJsonObject { { "viIdDelivMethod", 3 } } },
                { "return",
                    QJsonArray { QJsonObject { { "id_term", 20 }, { "term", term20 } },
                        QJsonObject { { "id_term", 21 }, { "term", kTenDays } } } } });
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter({ kDelivery, term20, "22.12.2026", "30.12.2026" });
        press(control<QPushButton>("Button1"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        const QStringList saved { term20, "20", kDelivery, "3", "22.12.2026", "30.12.2026" };
        QCOMPARE(sideColumns(lot), saved);

        QVERIFY(openPopup(m_x, cellOf(lot)));
        // The end date must be switched on by the saved term's id, as this wording no longer
        // mentions an end.
        QVERIFY(endOn());
        QCOMPARE(control<OptionalDateEdit>("end_date_Edit")->dateText(), QStringLiteral("30.12.2026"));
        // Saves with nothing touched: if reopening had dropped the end date, the columns and the
        // phrase below would differ.
        press(control<QPushButton>("Button1"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QCOMPARE(sideColumns(lot), saved);
        QCOMPARE(
            m_x.text(lot, QStringLiteral("delivery_period")), QStringLiteral("с 22.12.2026 по 30.12.2026"));
    }

    // Each date box empties with a click on its clear button.
    void dateBoxesEmptyWithTheirClearButtons()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter({ kDelivery, kToEnd, "22.12.2026", "30.12.2026" });
        for (const char* name : { "start_date_Edit", "end_date_Edit" }) {
            auto* date = control<OptionalDateEdit>(name);
            QToolButton* clear = nullptr;
            for (QToolButton* button : date->findChildren<QToolButton*>()) {
                // A tool button need not have a default action, so that is checked before its name
                // is compared; the name tells the clear button from others in the box.
                if (button->defaultAction() && button->defaultAction()->objectName() == u"clearDate")
                    clear = button;
            }
            QVERIFY2(clear && clear->isVisible(), name);
            QTest::mouseClick(clear, Qt::LeftButton);
            QVERIFY2(date->isEmpty(), name);
            // Emptying a box is not switching it off: the user can still enter another date.
            QVERIFY2(date->isEnabled(), name);
        }
        press(control<QPushButton>("Button2"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
    }

    void cancelLeavesASavedPeriodAlone()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter({ kRegistration, kByEndOfYear, {}, {} });
        press(control<QPushButton>("Button1"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        const QStringList saved = sideColumns(lot);
        QVERIFY(openPopup(m_x, cellOf(lot)));
        // Changes the method, the term and the start, so that any of them leaking into the row on
        // cancel would show.
        enter({ kDelivery, kTenDays, "23.12.2026", {} });
        press(control<QPushButton>("Button2"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        QCOMPARE(sideColumns(lot), saved);
        QCOMPARE(m_x.text(lot, QStringLiteral("delivery_period")),
            QStringLiteral("не позднее 31.12.2027 с даты регистрации сделки"));
    }

    // The frame writes into the form it was opened from, and a second form keeps its own rows.
    void writesIntoItsOwnForm()
    {
        const QModelIndex lot = form().addLot();
        // Built on the same context as the first form and given a lot of its own, so a save sent
        // to the wrong form would have a row to land in.
        TUniForm other(1, 0, 1, m_x.context());
        const QModelIndex otherLot = other.addLot();
        QVERIFY(openPopup(m_x, cellOf(lot)));
        enter({ kRegistration, kByEndOfYear, {}, {} });
        press(control<QPushButton>("Button1"));
        QTRY_VERIFY(!editorOn(m_x, cellOf(lot)));
        // Proves the save took place; without it the check on the other form would pass even if
        // nothing had been written.
        QCOMPARE(m_x.text(lot, QStringLiteral("stat_term")), kByEndOfYear);
        QVERIFY(other.cell(otherLot, u"stat_term").isUnset());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
HV_TEST_MAIN(TestDeliveryPeriod)
#include "tst_deliveryperiod.moc"
