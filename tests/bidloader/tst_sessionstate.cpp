// The rules the session state answers for every window: the session type 4, the finance source
// that offers the consignee command and the day the session starts.
#include "bidloader/session/SessionState.h"
#include "platform/Error.h"
#include "support/TestMain.h"

// Qt Test runs a slot once per row of its matching _data table, and the test bodies build a new
// SessionState on the stack, so no value set in one row reaches the next.
class TestSessionState : public QObject {
    Q_OBJECT

private slots:
    // Type and branch start as invalid variants rather than zero, which keeps "no session" apart
    // from a real value; the type check must accept that and answer false.
    void startsWithoutASession()
    {
        const SessionState state;
        QVERIFY(!state.vTypeSession.isValid());
        QVERIFY(!state.vid_firm_branch.isValid());
        QVERIFY(!state.isSessionType4());
        QCOMPARE(state.id_session, 0);
        QVERIFY(state.SessionKey.isEmpty());
    }

    void sessionType4_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("isType4");
        // The number 4 and the text "4" both count, so the type is compared by value and not by
        // the kind of variant that holds it.
        QTest::newRow("integer 4") << QVariant(4) << true;
        QTest::newRow("text 4") << QVariant(QStringLiteral("4")) << true;
        QTest::newRow("other type") << QVariant(12) << false;
        QTest::newRow("Null") << QVariant() << false;
        // This variant is valid yet null, so isValid() alone would let it through; it reads as 0,
        // which is not 4.
        QTest::newRow("typed Null") << QVariant(QMetaType::fromType<int>()) << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("четыре")) << false;
    }

    void sessionType4()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, isType4);
        SessionState state;
        state.vTypeSession = type;
        QCOMPARE(state.isSessionType4(), isType4);
    }

    void consigneesOffered_data()
    {
        // Both conditions must hold: the source is 17 once outer blanks are trimmed, and the
        // client is virtual. The whole text is compared, so "171" does not pass on its first two
        // characters.
        QTest::addColumn<QString>("financeSource");
        QTest::addColumn<int>("virtualClient");
        QTest::addColumn<bool>("offered");
        QTest::newRow("17, virtual client") << "17" << 1 << true;
        QTest::newRow("17 with blanks") << " 17 " << 1 << true;
        QTest::newRow("17, real client") << "17" << 0 << false;
        QTest::newRow("8, virtual client") << "8" << 1 << false;
        QTest::newRow("171") << "171" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
    }

    void consigneesOffered()
    {
        QFETCH(QString, financeSource);
        QFETCH(int, virtualClient);
        QFETCH(bool, offered);
        SessionState state;
        state.iIsVirtualClient = virtualClient;
        QCOMPARE(state.offersConsignees(financeSource), offered);
    }

    void sessionStartDate_data()
    {
        QTest::addColumn<QString>("timeBegin");
        QTest::addColumn<QDate>("start");
        QTest::newRow("date and time") << "21.12.2026 10:00" << QDate(2026, 12, 21);
        QTest::newRow("date alone") << "01.02.2027" << QDate(2027, 2, 1);
        // An empty start text means no session and gives an invalid QDate, not an error.
        QTest::newRow("no session") << "" << QDate();
    }

    void sessionStartDate()
    {
        QFETCH(QString, timeBegin);
        QFETCH(QDate, start);
        SessionState state;
        state.time_begin = timeBegin;
        QCOMPARE(state.sessionStartDate(), start);
    }

    // Text that is present but not in day.month.year order throws, so a malformed start cannot be
    // mistaken for the empty "no session" case.
    void sessionStartThatIsNoDateIsAFailure()
    {
        SessionState state;
        state.time_begin = QStringLiteral("2026-12-21 10:00");
        QVERIFY_THROWS_EXCEPTION(platform::Error, state.sessionStartDate());
    }
};

HV_TEST_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
