// The payment-terms frame of the bid-entry form, driven as a user drives it against the fake
// exchange: the popup of a lot's "usl_opl" cell, the choices and boxes, the checks with their messages,
// and after each step the lot's cell, its record and the thirteen strings the lot sends.
#include "UniFormFixture.h"

#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/OptionalDateEdit.h"
#include "bidloader/entryform/frames/PaymentTermsStore.h"
#include "dataset/DataPacket.h"
#include "support/MessageBoxScript.h"
#include "support/SavePress.h"
#include "support/TestMain.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>

using testsupport::named;

namespace {

// Compared whole with the text of the message box, so the double space and the last quotation mark
// belong to the expected string. A missing term, a term of 0 and an unchosen prepayment moment all
// lead to this one message.
const QString kPrepaymentTermMessage
    = QStringLiteral("Поле \"Предоплата -> Срок\"  заполнено неправильно!\"");
// Expected both for an empty deferred term and for a deferred moment that is not chosen.
const QString kDeferredTermMessage = QStringLiteral("Поле \"Отсрочка -> Срок\"  заполнено неправильно!\"");

// What a user enters, box by box; an empty text leaves that box as the frame has it, "-" empties it.
struct Entry {
    // The data rows fill Entry by position, so the order of the fields is part of every row: a
    // field put in between would shift the texts after it into other boxes.
    QString volume;
    // Percent paid ahead. It goes to type() as it stands, so "-" does not empty this box; that
    // mark works for the two terms.
    QString share;
    // Exact text of an option. "на указанную дату" swaps the day count for a date box, so a row
    // with that moment fills the date and leaves the term empty.
    QString prepaymentMoment;
    QString prepaymentTerm;
    // Written dd.MM.yyyy, as pickDate() parses it and as the wire strings carry it.
    QString prepaymentDate;
    QString deferredMoment;
    QString deferredTerm;
    QString deferredDate;
};

// Turns the "-" mark into the empty text that type() answers with a Delete key. The mark is needed
// because an empty field in Entry already means that the box is left alone.
QString emptied(const QString& entered)
{
    return entered == QLatin1String("-") ? QString() : entered;
}

// What a lot without terms sends: thirteen empty strings, not an empty list. A key whose record is
// gone reads the same, so tests that care about the record itself also ask hasLot().
QStringList noTerms()
{
    return QStringList(13, QString());
}

} // namespace

// Lets a QTest column hold an Entry for addColumn and QFETCH. The macro specialises a Qt template
// and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

class TestUslOpl : public QObject {
    Q_OBJECT

private:
    // Shared by all tests: started once in initTestCase(), while its form is set up before and
    // torn down after every test function and every data row, so no lot outlives its row.
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }
    // The frame is found by editor kind, not by lot. What control() returns therefore shows the
    // lot whose popup was opened last, and open(lot) has to come before its boxes are read.
    LotFrame& frame() { return *form().frames().lotFrame(EditorKind::PaymentTerms); }
    QModelIndex cellOf(const QModelIndex& lot) const { return m_x.at(lot, QStringLiteral("usl_opl")); }
    // The number in the lot's id_good cell is the key of its record. Take it before the row is
    // removed, since the index is of no use afterwards.
    int keyOf(const QModelIndex& lot) { return form().cell(lot, u"id_good").value().toInt(); }
    // Positions the tests rely on: 0 volume, 1 prepaid share, 2 prepayment term, 3 prepayment
    // moment, 4 kind of day, 5 to 6 the deferred share and term, 9 deferred moment, 10 its kind of
    // day, 11 and 12 the prepayment and deferred dates. Positions 7 and 8 stay empty in every row
    // here. Moments and volumes are sent as codes, not as the texts shown.
    QStringList wireOf(const QModelIndex& lot) { return form().lotRecords().wireArray(keyOf(lot)); }
    // The cell's own value rather than its displayed text, so that a cell nobody has written can
    // be told by isUnset().
    UniCell cellValue(const QModelIndex& lot) { return form().cell(lot, u"usl_opl"); }

    // Callers use the result without a null check, so name and type must match a control of the
    // frame.
    template<typename Control> Control* control(const char* name) { return named<Control>(frame(), name); }

    // The view returns no widget for a cell without an open editor, so a null result is how the
    // tests see that the popup has been closed and its editor removed.
    FramePopupEditor* editorOf(const QModelIndex& lot) const
    {
        return qobject_cast<FramePopupEditor*>(m_x.rows()->indexWidget(cellOf(lot)));
    }

    // Opens the lot's payment terms as a double click on the cell does.
    FramePopupEditor* open(const QModelIndex& lot)
    {
        auto* editor = qobject_cast<FramePopupEditor*>(m_x.openEditor(cellOf(lot)));
        // Null covers both a missing editor and a popup that does not show within the wait, so
        // QVERIFY(open(lot)) catches either.
        if (!editor || !QTest::qWaitFor([editor] { return editor->popup()->isVisible(); }))
            return nullptr;
        return editor;
    }

    // False both when the cell has no editor and when its popup is hidden.
    bool isOpen(const QModelIndex& lot) const
    {
        FramePopupEditor* editor = editorOf(lot);
        return editor && editor->popup()->isVisible();
    }

    void type(const char* box, const QString& text)
    {
        auto* edit = control<QLineEdit>(box);
        // With everything selected the first key replaces the old text in one change. Typing "70"
        // over "100" thus passes through "7" and "70", two changes of the share.
        edit->selectAll();
        // keyClicks() with an empty text would press nothing and leave the old content, so
        // emptying takes a Delete on the selection.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else
            QTest::keyClicks(edit, text);
        // Shows that the box accepted every key. As a rule a failed check in a helper returns from
        // the helper alone: the failure is recorded and the calling test runs on.
        QCOMPARE(edit->text(), text);
    }

    // Opens the list and clicks the option of that text.
    void choose(const char* box, const QString& text)
    {
        auto* combo = control<QComboBox>(box);
        // showPopup() below is a direct call, not a click on the box, so whether a user could open
        // the list has to be checked here.
        QVERIFY2(combo->isEnabled(), box);
        // findText() matches the whole text, case included, and gives -1 when the list lacks it;
        // the next line then names the missing option.
        const int item = combo->findText(text);
        QVERIFY2(item >= 0, qPrintable(text));
        combo->showPopup();
        // The item's rectangle is meaningful once the list is on screen and laid out.
        QTRY_VERIFY(combo->view()->isVisible());
        const QRect rect = combo->view()->visualRect(combo->model()->index(item, 0));
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the view itself.
        QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, rect.center());
        // The list closes through the event loop. Going on earlier could send the next click or
        // key to the open list.
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentText(), text);
    }

    // A date as the calendar gives it.
    void pickDate(const char* box, const QString& text)
    {
        auto* date = control<OptionalDateEdit>(box);
        // setDate() would work on a hidden box too, so this check keeps a test from entering a
        // date where the user has no box for it.
        QVERIFY2(date->isVisible() && date->isEnabled(), box);
        // A text that does not fit the format gives an invalid date, which the comparison below
        // then reports.
        date->setDate(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(date->dateText(), text);
    }

    void press(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }

    // The order follows what depends on what: volume and share decide which moments are offered
    // and which boxes are enabled, and a moment decides whether its term or its date is visible.
    // Entering a term before its share or moment could meet a disabled or hidden box.
    void enter(const Entry& entry)
    {
        if (!entry.volume.isEmpty())
            choose("cxLookupComboBox1", entry.volume);
        if (!entry.share.isEmpty())
            type("cxMaskEditPrep", entry.share);
        if (!entry.prepaymentMoment.isEmpty())
            choose("cxLookupComboBox2", entry.prepaymentMoment);
        if (!entry.prepaymentTerm.isEmpty())
            type("cxMaskEditPrepDay", emptied(entry.prepaymentTerm));
        if (!entry.prepaymentDate.isEmpty())
            pickDate("cxDateEditPrep", entry.prepaymentDate);
        if (!entry.deferredMoment.isEmpty())
            choose("cxLookupComboBox3", entry.deferredMoment);
        if (!entry.deferredTerm.isEmpty())
            type("cxMaskEditDelayDay", emptied(entry.deferredTerm));
        if (!entry.deferredDate.isEmpty())
            pickDate("cxDateEditDelay", entry.deferredDate);
    }

    // Enters the terms and saves them: the popup closes.
    void saveTerms(const QModelIndex& lot, const Entry& entry)
    {
        QVERIFY(open(lot));
        enter(entry);
        press("Button1");
        // The closed popup is the sign that every check passed, since a failed one leaves the
        // frame open. The wait is needed because the editor goes away through the event loop.
        QTRY_VERIFY(!editorOf(lot));
    }

    // The moment lists asked for: "<bid type> <percent kind> <volume> <prepayment moment>" each.
    QStringList momentRequests() const
    {
        // In the expected strings the percent kind is 1 for 100 percent ahead, 2 for a part and 3
        // for nothing. Requests come in pairs: the one ending in 0 is for the prepayment list, the
        // next carries the chosen prepayment moment, or -1 when nothing is prepaid, and is for the
        // deferred list. "6 2 1 1" reads: bid type 6, a part ahead, volume 1, prepayment moment 1.
        QStringList asked;
        for (const fakeexchange::RecordedCall& call : m_x.callsOf(QStringLiteral("AS_GetRecords"))) {
            if (call.params.value(QStringLiteral("ProviderName")).toString() != u"usl_opl_moment_OP")
                continue;
            QStringList values;
            // The arguments travel as a data packet inside the call's Params string, so they are
            // unpacked before they can be compared.
            const auto packet
                = dataset::readDataPacket(call.params.value(QStringLiteral("Params")).toString().toUtf8());
            for (const dataset::Param& param : packet.params) {
                // Output parameters would add values that the frame did not ask with.
                if (param.direction == dataset::ParamDirection::Input)
                    values.append(param.value.toString());
            }
            asked.append(values.join(QLatin1Char(' ')));
        }
        return asked;
    }

    int requestsOf(const QString& provider) const
    {
        int count = 0;
        // The comparison is a bool that adds 1 for a matching provider and 0 otherwise.
        for (const fakeexchange::RecordedCall& call : m_x.callsOf(QStringLiteral("AS_GetRecords")))
            count += call.params.value(QStringLiteral("ProviderName")).toString() == provider;
        return count;
    }

    // The texts in list order, so a comparison also fixes the order in which the options are
    // offered.
    QStringList items(const char* box)
    {
        QStringList shown;
        auto* combo = control<QComboBox>(box);
        for (int i = 0; i < combo->count(); ++i)
            shown.append(combo->itemText(i));
        return shown;
    }

private slots:
    void initTestCase() { m_x.start(); }
    // The date rows lean on this moment: 20.12.2026 and 01.12.2026 are refused as too early, while
    // 25.12.2026 and 30.12.2026 are accepted.
    void init() { m_x.setUpForm(QStringLiteral("21.12.2026 10:00")); }
    void cleanup() { m_x.tearDown(); }

    void opensWithTheExchangesOptions()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(form().lotRecords().hasLot(keyOf(lot))); // a new lot has its record, with no terms yet
        QCOMPARE(wireOf(lot), noTerms());
        // Drops the calls made so far, so that the requests counted below are those of opening the
        // popup.
        m_x.fake->calls().clear();
        QVERIFY(open(lot));
        // The cell's text cannot be typed over; terms get into it through the frame.
        QVERIFY(editorOf(lot)->isReadOnly());
        QCOMPARE(requestsOf(QStringLiteral("usl_opl_volms_OP")), 1);
        QCOMPARE(items("cxLookupComboBox1"),
            QStringList(
                { QStringLiteral("за каждую партию товара"), QStringLiteral("за весь объём товара") }));
        QCOMPARE(control<QComboBox>("cxLookupComboBox1")->currentIndex(), 0);
        QCOMPARE(control<QLineEdit>("cxMaskEditPrep")->text(), QStringLiteral("100"));
        QCOMPARE(control<QLineEdit>("cxMaskEditDelay")->text(), QStringLiteral("0"));
        // This share is worked out as 100 less the prepaid one, which is why its box takes no
        // input even when something is deferred.
        QVERIFY(!control<QLineEdit>("cxMaskEditDelay")->isEnabled());
        QVERIFY(control<QLineEdit>("cxMaskEditPrepDay")->isEnabled());
        QVERIFY(!control<QLineEdit>("cxMaskEditDelayDay")->isEnabled());
        QCOMPARE(control<QComboBox>("cxComboBox3")->currentText(), QStringLiteral("банковских дней"));
        QVERIFY(!control<QComboBox>("cxComboBox3")->isEnabled());
        // Moments for a full prepayment of the first volume; nothing is deferred after it.
        QCOMPARE(momentRequests(), QStringList({ "6 1 1 0", "6 1 1 1" }));
        QCOMPARE(control<QComboBox>("cxLookupComboBox2")->count(), 4);
        QCOMPARE(control<QComboBox>("cxLookupComboBox2")->currentText(),
            QStringLiteral("с даты регистрации сделки"));
        QVERIFY(control<QComboBox>("cxLookupComboBox2")->isEnabled());
        // The second request is sent all the same, and its empty answer leaves the list empty and
        // disabled.
        QCOMPARE(control<QComboBox>("cxLookupComboBox3")->count(), 0);
        QVERIFY(!control<QComboBox>("cxLookupComboBox3")->isEnabled());
        QVERIFY(!control<OptionalDateEdit>("cxDateEditPrep")->isVisible());
        QVERIFY(!control<OptionalDateEdit>("cxDateEditDelay")->isVisible());
        // The frame showed defaults, 100 percent ahead for the first volume. Leaving by this
        // button must not turn them into terms, so cell and wire are still empty below.
        press("Button2");
        QTRY_VERIFY(!editorOf(lot));
        QVERIFY(cellValue(lot).isUnset());
        QCOMPARE(wireOf(lot), noTerms());
    }

    void shareDecidesWhatIsDeferred_data()
    {
        QTest::addColumn<QString>("share");
        QTest::addColumn<QString>("deferredShare");
        QTest::addColumn<bool>("prepaymentTerm");
        QTest::addColumn<bool>("deferredTerm");
        // One pair of requests for each keystroke. "0" and "1" are one key each and give two
        // requests; "70" gives four, and as 7 and 70 are both a part, kind 2, the second pair
        // equals the first.
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("deferredMoments");
        // Each keystroke changes the share and asks for the moments again.
        QTest::newRow("nothing ahead")
            << "0"
            << "100" << false << true << QStringList { "6 3 1 0", "6 3 1 -1" } << 3;
        QTest::newRow("a part ahead")
            << "70"
            << "30" << true << true << QStringList { "6 2 1 0", "6 2 1 1", "6 2 1 0", "6 2 1 1" } << 2;
        QTest::newRow("one percent ahead")
            << "1"
            << "99" << true << true << QStringList { "6 2 1 0", "6 2 1 1" } << 2;
    }

    void shareDecidesWhatIsDeferred()
    {
        QFETCH(QString, share);
        QFETCH(QString, deferredShare);
        QFETCH(bool, prepaymentTerm);
        QFETCH(bool, deferredTerm);
        QFETCH(QStringList, asked);
        QFETCH(int, deferredMoments);
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        // Gives the box something to lose: with a share of 0 it must be emptied as well as
        // disabled, with any other share the 5 must stay.
        type("cxMaskEditPrepDay", QStringLiteral("5"));
        // Opening the popup has already asked for moments; without this they would be counted with
        // those of the typing.
        m_x.fake->calls().clear();
        type("cxMaskEditPrep", share);
        QCOMPARE(control<QLineEdit>("cxMaskEditDelay")->text(), deferredShare);
        QCOMPARE(control<QLineEdit>("cxMaskEditPrepDay")->isEnabled(), prepaymentTerm);
        QCOMPARE(control<QLineEdit>("cxMaskEditPrepDay")->text().isEmpty(), !prepaymentTerm);
        QCOMPARE(control<QLineEdit>("cxMaskEditDelayDay")->isEnabled(), deferredTerm);
        QCOMPARE(momentRequests(), asked);
        QCOMPARE(control<QComboBox>("cxLookupComboBox3")->count(), deferredMoments);
        // Enabled in all three rows, as each of them defers at least 30 percent.
        QVERIFY(control<QComboBox>("cxLookupComboBox3")->isEnabled());

        // Back to all of it ahead: nothing is deferred any more.
        type("cxMaskEditPrep", QStringLiteral("100"));
        QCOMPARE(control<QLineEdit>("cxMaskEditDelay")->text(), QStringLiteral("0"));
        QVERIFY(control<QLineEdit>("cxMaskEditPrepDay")->isEnabled());
        QVERIFY(!control<QLineEdit>("cxMaskEditDelayDay")->isEnabled());
        QVERIFY(control<QLineEdit>("cxMaskEditDelayDay")->text().isEmpty());
        press("Button2");
        QTRY_VERIFY(!editorOf(lot));
    }

    void emptyShareReadsAllAheadWhenTheFocusMoves()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        // A widget gets the keyboard focus only in an active window, and the test depends on a
        // real change of focus.
        QVERIFY(QTest::qWaitForWindowActive(editorOf(lot)->popup()));
        auto* share = control<QLineEdit>("cxMaskEditPrep");
        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_VERIFY(share->hasFocus());
        // type() itself checks that the box is empty afterwards, so the 100 does not come back at
        // the keystroke but when the focus leaves.
        type("cxMaskEditPrep", QString());
        QTest::mouseClick(control<QLineEdit>("cxMaskEditPrepDay"), Qt::LeftButton);
        QTRY_COMPARE(share->text(), QStringLiteral("100"));
        QCOMPARE(control<QLineEdit>("cxMaskEditDelay")->text(), QStringLiteral("0"));
        press("Button2");
        QTRY_VERIFY(!editorOf(lot));
    }

    void savedTermsReachTheCellAndTheRecord_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("sentence");
        // The thirteen strings in the order given at wireOf().
        QTest::addColumn<QStringList>("wire");
        // The words for the days follow the number: 1 and 21 take "банковского дня", 5, 11 and 15
        // take "банковских дней". 11 ends in 1 but does not follow it.
        QTest::newRow("all ahead within a day")
            << Entry { {}, {}, {}, "1", {}, {}, {}, {} }
            << "Предоплата 100% за каждую партию товара в течение 1 банковского дня с даты регистрации сделки"
            << QStringList { "1", "100", "1", "1", "1", "0", "", "", "", "", "", "", "" };
        // This moment, code 2, changes the wording from "в течение" to "за", and with it the form
        // of the words after the 3.
        QTest::newRow("all ahead before delivery, the whole volume")
            << Entry { "за весь объём товара", {}, "с даты начала поставки", "3", {}, {}, {}, {} }
            << "Предоплата 100% за весь объём товара за 3 банковских дня с даты начала поставки"
            << QStringList { "2", "100", "3", "2", "1", "0", "", "", "", "", "", "", "" };
        // Paying by a date leaves the term and the kind of day empty; the date goes to position 11
        // and the sentence says "по" with that date.
        QTest::newRow("all ahead by a date")
            << Entry { {}, {}, "на указанную дату", {}, "25.12.2026", {}, {}, {} }
            << "Предоплата 100% за каждую партию товара по 25.12.2026"
            << QStringList { "1", "100", "", "4", "", "0", "", "", "", "", "", "25.12.2026", "" };
        // No deferred moment is entered, so the preselected one is saved. The two fives are
        // different things: the term typed, at position 6, and the code of the moment, at position
        // 9.
        QTest::newRow("nothing ahead")
            << Entry { {}, "0", {}, {}, {}, {}, "5", {} }
            << "Оплата за каждую партию товара в течение 5 банковских дней с даты поставки"
            << QStringList { "1", "0", "", "", "", "100", "5", "", "", "5", "1", "", "" };
        // The same option text has its own code in each list: 8 here among the deferred moments, 4
        // among the prepayment moments.
        QTest::newRow("nothing ahead, paid by a date")
            << Entry { {}, "0", {}, {}, {}, "на указанную дату", {}, "30.12.2026" }
            << "Оплата за каждую партию товара по 30.12.2026"
            << QStringList { "1", "0", "", "", "", "100", "", "", "", "8", "", "", "30.12.2026" };
        // The spacing within the sentence, such as the two spaces after the 5, is compared
        // exactly.
        QTest::newRow("a part ahead, the rest until delivery")
            << Entry { {}, "70", {}, "5", {}, "до начала поставки", "5", {} }
            << "Предоплата 70% за каждую партию товара в течение 5 банковских дней с даты регистрации сделки "
               " и "
               "30% до 5  начала поставки"
            << QStringList { "1", "70", "5", "1", "1", "30", "5", "", "", "6", "1", "", "" };
        // The whole volume offers one deferred moment: it is chosen, and the list stays shut.
        QTest::newRow("a part ahead, the whole volume")
            << Entry { "за весь объём товара", "40", {}, "2", {}, {}, "11", {} }
            << "Предоплата 40% за весь объём товара в течение 2 банковских дней с даты регистрации сделки и "
               "60%  в "
               "течение 11 банковских дней с даты поставки"
            << QStringList { "2", "40", "2", "1", "1", "60", "11", "", "", "5", "1", "", "" };
    }

    void savedTermsReachTheCellAndTheRecord()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, sentence);
        QFETCH(QStringList, wire);
        const QModelIndex lot = form().addLot();
        // A second lot left alone, to show that a save reaches the record and cell of its own lot
        // and no other.
        const QModelIndex other = form().addLot();
        saveTerms(lot, entry);
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), sentence);
        QCOMPARE(wireOf(lot), wire);
        QCOMPARE(wireOf(other), noTerms());
        QVERIFY(cellValue(other).isUnset());

        // Opened again, the frame shows the saved terms; saved unchanged, they stay as they were.
        QVERIFY(open(lot));
        // The frame is compared with the strings sent, so a value lost on either the way out or
        // the way back shows up here.
        QCOMPARE(control<QLineEdit>("cxMaskEditPrep")->text(), wire[1]);
        QCOMPARE(control<QLineEdit>("cxMaskEditDelay")->text(), wire[5]);
        QCOMPARE(control<QLineEdit>("cxMaskEditPrepDay")->text(), wire[2]);
        QCOMPARE(control<QLineEdit>("cxMaskEditDelayDay")->text(), wire[6]);
        QCOMPARE(control<QComboBox>("cxLookupComboBox1")->currentData().toString(), wire[0]);
        // With nothing ahead there is no prepayment moment, and the list must have no current data
        // rather than a leftover choice.
        QCOMPARE(control<QComboBox>("cxLookupComboBox2")->currentData().toString(),
            wire[3].isEmpty() ? "" : wire[3]);
        // When all is paid ahead position 9 is empty, and the deferred list is not compared.
        if (!wire[9].isEmpty())
            QCOMPARE(control<QComboBox>("cxLookupComboBox3")->currentData().toString(), wire[9]);
        QCOMPARE(control<OptionalDateEdit>("cxDateEditPrep")->dateText(), wire[11]);
        QCOMPARE(control<OptionalDateEdit>("cxDateEditDelay")->dateText(), wire[12]);
        // Saving what was loaded runs the whole path once more; sentence and strings must come out
        // the same.
        press("Button1");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), sentence);
        QCOMPARE(wireOf(lot), wire);
    }

    // Every message of the frame. A failed check leaves the frame open with what was typed, and the
    // cell and the record with the terms saved before, however the frame is left afterwards.
    void failedCheckKeepsTheSavedTerms_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("message");
        // The "-" removes the 10 saved before. The deferred term is filled in, so the prepayment
        // term is the one thing that can be refused.
        QTest::newRow("no prepayment term")
            << Entry { {}, "70", {}, "-", {}, {}, "5", {} } << kPrepaymentTermMessage;
        // A term of 0 is refused just as an empty one is.
        QTest::newRow("a prepayment term of 0")
            << Entry { {}, {}, {}, "0", {}, {}, {}, {} } << kPrepaymentTermMessage;
        QTest::newRow("no deferred term")
            << Entry { {}, "0", {}, {}, {}, {}, "-", {} } << kDeferredTermMessage;
        // One day before the date given to setUpForm().
        QTest::newRow("prepaid before the session") << Entry { {}, {}, "на указанную дату", {}, "20.12.2026",
            {}, {}, {} } << "Дата предоплаты не должна быть меньше даты начала сессии!";
        QTest::newRow("paid before the session") << Entry { {}, "0", {}, {}, {}, "на указанную дату", {},
            "01.12.2026" } << "Дата оплаты не должна быть меньше даты начала сессии!";
    }

    void failedCheckKeepsTheSavedTerms()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, message);
        const QModelIndex lot = form().addLot();
        // Valid terms are saved first, so that the test can tell old terms kept from nothing
        // written at all.
        saveTerms(lot, Entry { {}, {}, {}, "10", {}, {}, {}, {} });
        const QString saved = QStringLiteral(
            "Предоплата 100% за каждую партию товара в течение 10 банковских дней с даты регистрации сделки");
        const QStringList savedWire { "1", "100", "10", "1", "1", "0", "", "", "", "", "", "", "" };
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), saved);
        QCOMPARE(wireOf(lot), savedWire);

        QVERIFY(open(lot));
        enter(entry);
        // Read before the press, to compare with what the frame shows once the message is gone.
        const auto typedShare = control<QLineEdit>("cxMaskEditPrep")->text();
        const auto typedTerm = control<QLineEdit>("cxMaskEditPrepDay")->text();
        const auto typedDeferredTerm = control<QLineEdit>("cxMaskEditDelayDay")->text();
        {
            testsupport::MessageBoxScript boxes;
            // The answer has to be ready before the press, because the box opens while the click
            // is still being handled.
            boxes.answer(platform::MsgResult::Ok);
            press("Button1");
            // Comparing the whole list also shows that one message came and not several.
            QCOMPARE(boxes.texts(), QStringList { message });
            QCOMPARE(boxes.shown().first().caption, QString());
            QCOMPARE(boxes.shown().first().icon, platform::MsgIcon::None);
            QCOMPARE(boxes.shown().first().buttons, platform::MsgButtons::Ok);
        }
        // Popups close through the event loop, so one about to close would still look open right
        // after the click. The pause gives it time to do so.
        QTest::qWait(50);
        QVERIFY(isOpen(lot));
        QCOMPARE(control<QLineEdit>("cxMaskEditPrep")->text(), typedShare);
        QCOMPARE(control<QLineEdit>("cxMaskEditPrepDay")->text(), typedTerm);
        QCOMPARE(control<QLineEdit>("cxMaskEditDelayDay")->text(), typedDeferredTerm);
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), saved);
        QCOMPARE(wireOf(lot), savedWire);

        // Left by Escape rather than "Отменить": still nothing is written.
        QTest::keyClick(control<QLineEdit>("cxMaskEditPrep"), Qt::Key_Escape);
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), saved);
        QCOMPARE(wireOf(lot), savedWire);
    }

    void aCorrectedCheckSaves()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        // With nothing ahead the whole sum is deferred and its term is still empty, which is what
        // the first press is refused for.
        type("cxMaskEditPrep", QStringLiteral("0"));
        {
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            press("Button1");
            QCOMPARE(boxes.texts(), QStringList { kDeferredTermMessage });
        }
        QVERIFY(isOpen(lot));
        QVERIFY(cellValue(lot).isUnset());
        QCOMPARE(wireOf(lot), noTerms());
        // The frame is still the one that was refused: the share of 0 is not typed again, and the
        // save below must include it.
        type("cxMaskEditDelayDay", QStringLiteral("21"));
        press("Button1");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")),
            QStringLiteral("Оплата за каждую партию товара в течение 21 банковского дня с даты поставки"));
        QCOMPARE(wireOf(lot), QStringList({ "1", "0", "", "", "", "100", "21", "", "", "5", "1", "", "" }));
    }

    // "Сохранить" pressed while a term is still being typed saves the typed term, whether the focus
    // leaves the box (a click) or not (a press of the button that leaves the focus).
    void saveTakesTheTermStillTyped_data() { testsupport::addSavePressRows(); }

    void saveTakesTheTermStillTyped()
    {
        QFETCH(bool, focusLeaves);
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        auto* term = control<QLineEdit>("cxMaskEditPrepDay");
        // The box of a new lot is empty, so the keys go in directly. No step after them moves the
        // focus, which leaves that to pressSave().
        term->setFocus();
        QTest::keyClicks(term, QStringLiteral("15"));
        testsupport::pressSave(control<QPushButton>("Button1"), focusLeaves);
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")),
            QStringLiteral("Предоплата 100% за каждую партию товара в течение 15 банковских дней с даты "
                           "регистрации сделки"));
        QCOMPARE(wireOf(lot).at(2), QStringLiteral("15"));
    }

    void cancelWritesNothing()
    {
        const QModelIndex lot = form().addLot();
        saveTerms(lot, Entry { {}, {}, {}, "2", {}, {}, {}, {} });
        // Taken from the first save rather than written out, since the test is about nothing
        // changing.
        const QString saved = m_x.text(lot, QStringLiteral("usl_opl"));
        const QStringList savedWire = wireOf(lot);
        QVERIFY(open(lot));
        // Volume, share and deferred term all differ from the saved terms, so writing any one of
        // them would show in the strings.
        enter(Entry { "за весь объём товара", "0", {}, {}, {}, {}, "7", {} });
        press("Button2");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")), saved);
        QCOMPARE(wireOf(lot), savedWire);
    }

    // A date shown for one moment and then left for a day count is not kept: the record holds what
    // the cell says.
    void recordHoldsOnlyWhatTheCellSays()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        enter(Entry { {}, {}, "на указанную дату", {}, "25.12.2026", {}, {}, {} });
        QVERIFY(!control<QLineEdit>("cxMaskEditPrepDay")->isVisible());
        // Going back to a day count hides the date box while the 25.12.2026 picked in it has not
        // been cleared by the test.
        choose("cxLookupComboBox2", QStringLiteral("с даты регистрации сделки"));
        QVERIFY(control<QLineEdit>("cxMaskEditPrepDay")->isVisible());
        QVERIFY(!control<OptionalDateEdit>("cxDateEditPrep")->isVisible());
        type("cxMaskEditPrepDay", QStringLiteral("4"));
        press("Button1");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(m_x.text(lot, QStringLiteral("usl_opl")),
            QStringLiteral("Предоплата 100% за каждую партию товара в течение 4 банковских дней с даты "
                           "регистрации сделки"));
        // Position 11, where a prepayment date would be, is empty in spite of the date picked
        // earlier.
        QCOMPARE(wireOf(lot), QStringList({ "1", "100", "4", "1", "1", "0", "", "", "", "", "", "", "" }));
    }

    // A stored choice that its list no longer offers shows as none, and "Сохранить" is refused with
    // that part's message until a choice is made; then the terms save with the choice.
    void aChoiceNoLongerOfferedIsMadeAgain_data()
    {
        // A list may stop early: positions past its end count as having no value.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("choice");
        // Position in the thirteen strings where the new choice must appear, with the expected
        // code in the next column.
        QTest::addColumn<int>("sentAt");
        QTest::addColumn<QString>("sent");
        // 99 stands in each row for a code that the list does not offer; the other values are ones
        // that the frame accepts.
        QTest::newRow("volume") << QStringList { "99", "100", "10", "1", "1", "0" } << "cxLookupComboBox1"
                                << "Поле \"Объем поставки\"  заполнено неправильно!\""
                                << "за весь объём товара" << 0 << "2";
        QTest::newRow("prepayment moment")
            << QStringList { "1", "100", "10", "99", "1", "0" } << "cxLookupComboBox2"
            << kPrepaymentTermMessage << "с даты начала поставки" << 3 << "2";
        QTest::newRow("deferred moment")
            << QStringList { "1", "0", "", "", "", "100", "21", "", "", "99", "1" } << "cxLookupComboBox3"
            << kDeferredTermMessage << "с даты регистрации сделки" << 9 << "7";
    }

    void aChoiceNoLongerOfferedIsMadeAgain()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, box);
        QFETCH(QString, message);
        QFETCH(QString, choice);
        QFETCH(int, sentAt);
        QFETCH(QString, sent);
        const QModelIndex lot = form().addLot();
        // Reads one stored position as an optional number; an empty string and a position past the
        // end both give no value. For the first row number(3) is 1, while number(9) is empty
        // because the list has six entries.
        const auto number = [&stored](int at) {
            return at < stored.size() && !stored.at(at).isEmpty() ? std::optional<int>(stored.at(at).toInt())
                                                                  : std::nullopt;
        };
        PaymentTerms terms;
        terms.deliveries = number(0);
        terms.prepayment = number(1);
        terms.prepayment_term = number(2);
        terms.prepayment_moment = number(3);
        terms.prepayment_day = number(4);
        terms.deferred_1 = number(5);
        terms.deferred_term_1 = number(6);
        terms.deferred_moment = number(9);
        terms.deferred_day = number(10);
        // Written straight to the data set, because the frame would not let such a choice be
        // saved. That also leaves the cell unset, which the check after the refused save relies
        // on.
        PaymentTermsStore(*m_x.dataMod->usl_opl_db_CDS).put(keyOf(lot), terms);
        const QStringList before = wireOf(lot);

        QVERIFY(open(lot));
        auto* list = control<QComboBox>(box.toLatin1().constData());
        // No option may be preselected in place of the unknown one, or a save would change the
        // terms without the user noticing.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), QString());
        {
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            press("Button1");
            QCOMPARE(boxes.texts(), QStringList { message });
        }
        QVERIFY(isOpen(lot));
        QCOMPARE(wireOf(lot), before);
        QVERIFY(cellValue(lot).isUnset());

        // Making the one missing choice has to be enough: no other box is touched before the
        // second press.
        choose(box.toLatin1().constData(), choice);
        press("Button1");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(wireOf(lot).at(sentAt), sent);
        QVERIFY(!m_x.text(lot, QStringLiteral("usl_opl")).isEmpty());
    }

    void removedLotTakesItsTermsAlong()
    {
        const QModelIndex first = form().addLot();
        // Removing the first row moves this lot up by one. A persistent index follows the move,
        // where a plain one would no longer be valid.
        const QPersistentModelIndex second = form().addLot();
        saveTerms(first, Entry { {}, {}, {}, "1", {}, {}, {}, {} });
        saveTerms(second, Entry { {}, {}, {}, "2", {}, {}, {}, {} });
        // Read while the row still exists; after the removal the index cannot give it.
        const int firstKey = keyOf(first);
        form().model()->removeRows(first.row(), 1);
        // wireArray() gives thirteen empty strings both for a lot without terms and for a key
        // without a record, so hasLot() is what proves the record gone.
        QVERIFY(!form().lotRecords().hasLot(firstKey));
        QCOMPARE(form().lotRecords().wireArray(firstKey), noTerms());
        QCOMPARE(wireOf(second)[2], QStringLiteral("2"));
    }

    // The records of every form live in the data module; a form that closes takes its lots' records
    // with it and leaves those of the forms still open.
    void closedFormTakesItsLotsTermsAlong()
    {
        const QModelIndex kept = form().addLot();
        saveTerms(kept, Entry { {}, {}, {}, "3", {}, {}, {}, {} });
        // The data set itself, so that the records of all forms are counted together.
        const dataset::ClientDataSet& records = *m_x.dataMod->usl_opl_db_CDS;
        auto closed = std::make_unique<TUniForm>(1, 0, 1, m_x.context());
        // The keys are kept as plain numbers because the indexes and the form are gone when they
        // are needed again.
        const int closedFirst = closed->cell(closed->addLot(), u"id_good").value().toInt();
        const int closedSecond = closed->cell(closed->addLot(), u"id_good").value().toInt();
        LotRecords& closedRecords = closed->lotRecords();
        QVERIFY(closedRecords.hasLot(closedFirst) && closedRecords.hasLot(closedSecond));
        // Two lots of the second form and the one kept in the first. Lots without terms count too,
        // as a record is made with the lot.
        QCOMPARE(records.recordCount(), 2 + 1);
        // Destroying the form is what removes its records. closedRecords refers into that form and
        // must not be used from here on.
        closed.reset();
        QCOMPARE(records.recordCount(), 1);
        // Asked through the form still open, which looks in the same data set.
        QVERIFY(!form().lotRecords().hasLot(closedFirst));
        QVERIFY(!form().lotRecords().hasLot(closedSecond));
        QCOMPARE(wireOf(kept)[2], QStringLiteral("3"));
    }

    void storedLotsTermsAreTakenOver_data()
    {
        QTest::addColumn<int>("storedLot");
        QTest::addColumn<bool>("fromArchive");
        QTest::addColumn<QStringList>("wire");
        // The one row with 2 as the kind of day at position 10, so a kind that is not 1 has to
        // come through as well.
        QTest::newRow("split terms") << 900101 << true
                                     << QStringList { "1", "30", "5", "1", "1", "70", "30", "", "", "5", "2",
                                            "", "" };
        QTest::newRow("all ahead by a date")
            << 900102 << false
            << QStringList { "2", "100", "", "4", "", "0", "", "", "", "", "", "15.01.2027", "" };
        // A stored lot without terms still leaves the new lot with a record, one that holds no
        // values; the test checks hasLot() for this row too.
        QTest::newRow("no terms at the exchange") << 900199 << false << noTerms();
    }

    void storedLotsTermsAreTakenOver()
    {
        QFETCH(int, storedLot);
        QFETCH(bool, fromArchive);
        QFETCH(QStringList, wire);
        const QModelIndex lot = form().addLot();
        // Fills the record under the new lot's own key; the number of the stored lot serves to
        // find the terms at the exchange.
        form().lotRecords().loadStoredLot(storedLot, keyOf(lot), fromArchive);
        QCOMPARE(wireOf(lot), wire);
        QVERIFY(form().lotRecords().hasLot(keyOf(lot)));
    }

    void exchangeFailureKeepsThePopupShut()
    {
        const QModelIndex lot = form().addLot();
        // The prepared failure is set to come once and goes ahead of the usual reply for the
        // volumes, the list asked for when the popup opens.
        m_x.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("usl_opl_volms_OP"),
            QJsonObject { { "once", true },
                { "fault",
                    QJsonObject { { "kind", "soapFault" }, { "code", "SOAP-ENV:Server" },
                        { "string", "Список объёмов недоступен" } } } });
        testsupport::MessageBoxScript boxes;
        boxes.answer(platform::MsgResult::Ok);
        // Called directly instead of through open(), which waits for a popup that must not appear
        // here.
        m_x.openEditor(cellOf(lot));
        QTRY_COMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("Список объёмов недоступен")));
        QTRY_VERIFY(!editorOf(lot));
        // The frame must also be out of its editing state, and not merely hidden, or it would
        // still be bound to this lot.
        QVERIFY(!frame().isEditing());
        QVERIFY(!frame().window()->isVisible());
        QVERIFY(cellValue(lot).isUnset());
    }

    // The moments failing to come while a volume is chosen: the user is told, the frame stays open
    // and nothing is stored.
    void exchangeFailureInAChoiceKeepsTheFrameOpen()
    {
        const QModelIndex lot = form().addLot();
        QVERIFY(open(lot));
        // Set up after the popup is open, since opening asks for the moments too and would use up
        // the single failure.
        m_x.fake->scenario().prependReply(QStringLiteral("IAppServerSOAP"),
            QStringLiteral("usl_opl_moment_OP"),
            QJsonObject { { "once", true },
                { "fault",
                    QJsonObject { { "kind", "soapFault" }, { "code", "SOAP-ENV:Server" },
                        { "string", "Моменты оплаты недоступны" } } } });
        {
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            // choose() checks the text of the box at its end, so the new volume stays chosen even
            // though its moments did not come.
            choose("cxLookupComboBox1", QStringLiteral("за весь объём товара"));
            QCOMPARE(boxes.shown().size(), 1);
            // A failed exchange is shown as an error, unlike the frame's own checks, whose
            // messages carry no icon.
            QCOMPARE(boxes.shown().first().icon, platform::MsgIcon::Error);
            QVERIFY(boxes.texts().first().contains(QStringLiteral("Моменты оплаты недоступны")));
        }
        QVERIFY(isOpen(lot));
        // Another choice asks for the moments again, and with the failure used up the list of four
        // is back: the frame recovers without being reopened.
        choose("cxLookupComboBox1", QStringLiteral("за каждую партию товара"));
        QCOMPARE(control<QComboBox>("cxLookupComboBox2")->count(), 4);
        press("Button2");
        QTRY_VERIFY(!editorOf(lot));
        QCOMPARE(wireOf(lot), noTerms());
        QVERIFY(cellValue(lot).isUnset());
    }
};

HV_TEST_MAIN(TestUslOpl)
#include "tst_uslopl.moc"
