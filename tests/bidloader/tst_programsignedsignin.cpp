#include "ExchangeProgram.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/common/WorkerThread.h"
#include "support/TestMain.h"

#include <memory>

// The program connects with the broker signed in by a certificate of its key store (the key
// encrypted with its PIN) and by the identity card, as a user does it; the exchange checks the
// signature of its temporary key and grants the broker's session.
class TestProgramSignedSignIn : public QObject {
    Q_OBJECT

    std::unique_ptr<ExchangeProgram> m_program;

    QString sentSignature() const { return m_program->exchange().sentLoginSignature(); }

private slots:
    void init() { m_program = std::make_unique<ExchangeProgram>(); }

    void cleanup()
    {
        m_program.reset();
        QTRY_COMPARE(components::liveWorkerCount(), 0);
    }

    void connects_data()
    {
        QTest::addColumn<bool>("byCard");
        QTest::addColumn<QString>("providerPrefix");
        QTest::newRow("certificate of the key store") << false << QStringLiteral("75!!!");
        QTest::newRow("identity card") << true << QStringLiteral("424!!!");
    }

    void connects()
    {
        QFETCH(bool, byCard);
        QFETCH(QString, providerPrefix);
        if (byCard)
            m_program->connectByIdCard();
        else
            m_program->connectByCertificate();
        const SessionState& session = m_program->session();
        QCOMPARE(session.SessionKey, QStringLiteral("DEMO-SESSION-KEY"));
        QCOMPARE(session.id_trader, 77);
        QCOMPARE(session.id_firm, 2);
        QCOMPARE(session.iRole, 1);
        QVERIFY2(sentSignature().startsWith(providerPrefix), qPrintable(sentSignature()));
        const QStringList calls = m_program->callNames();
        QVERIFY(!calls.contains(QStringLiteral("ILoginSRV.LoginByPassword")));
        QVERIFY(calls.indexOf(QStringLiteral("ILoginSRV.GetTempKey"))
            < calls.indexOf(QStringLiteral("ILoginSRV.LoginByElectronicSignature")));
        if (byCard)
            QCOMPARE(m_program->cardReader().requests().count(), 1);
    }
};

HV_TEST_MAIN(TestProgramSignedSignIn)
#include "tst_programsignedsignin.moc"
