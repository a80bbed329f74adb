// The connect commands and the keyboard layout: only the connect tool button switches to the
// Russian layout, and closing the window restores the layout that was active before.
#include "MainFormDouble.h"

#include "platform/KeyboardLayout.h"
#include "support/TestMain.h"

#include <QTabWidget>

using platform::KeyboardLayout;
using Outcome = MainFormDouble::ConnectOutcome;

class TestMainFormKeyboard : public QObject {
    Q_OBJECT

private:
    const QString m_userLayout = QStringLiteral("00000423");
    const QString m_laterLayout = QStringLiteral("00000422");

private slots:
    void init() { QVERIFY(KeyboardLayout::activate(m_userLayout)); }

    void connectAndClose_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("connectedState");
        QTest::addColumn<QString>("errorText");

        QTest::newRow("tool button connects and switches")
            << "tool" << Outcome::Connected << true << true << "";
        QTest::newRow("menu item connects without switching")
            << "menu" << Outcome::Connected << false << true << "";
        QTest::newRow("connect ended early: no switch")
            << "tool" << Outcome::EndedEarly << false << false << "";
        QTest::newRow("connect failed: error box, no switch")
            << "tool" << Outcome::Failed << false << false << QStringLiteral("Сервер не отвечает");
        QTest::newRow("closed without connecting") << "none" << Outcome::Connected << false << false << "";
    }

    void connectAndClose()
    {
        QFETCH(QString, trigger);
        QFETCH(Outcome, outcome);
        QFETCH(bool, switched);
        QFETCH(bool, connectedState);
        QFETCH(QString, errorText);

        MainFormDouble form;
        form.connectOutcome = outcome;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        testsupport::MessageBoxScript boxes;
        if (!errorText.isEmpty())
            boxes.answer(platform::MsgResult::Ok);

        if (trigger == QLatin1String("tool"))
            clickToolButton(form, form.tool_connect_TB);
        else if (trigger == QLatin1String("menu"))
            form.Connect_DB->trigger();
        QCOMPARE(form.connectCalls, trigger == QLatin1String("none") ? 0 : 1);

        QCOMPARE(KeyboardLayout::activeName(), switched ? Tmain_Form::russianLayout() : m_userLayout);
        QCOMPARE(form.tool_connect_TB->isEnabled(), !connectedState);
        QCOMPARE(form.Connect_DB->isEnabled(), !connectedState);
        QCOMPARE(form.cxPageControl1->isVisible(), connectedState);
        if (connectedState)
            QCOMPARE(form.cxPageControl1->currentIndex(), int(Tmain_Form::PageCurrentBids));
        if (errorText.isEmpty()) {
            QVERIFY(boxes.shown().isEmpty());
        } else {
            QCOMPARE(boxes.texts(), QStringList { errorText });
            QCOMPARE(boxes.shown().first().icon, platform::MsgIcon::Error);
        }

        // The user changes the layout while working; closing puts back what was active before the
        // switch, or leaves the layout alone when there was no switch.
        QVERIFY(KeyboardLayout::activate(m_laterLayout));
        QVERIFY(form.close());
        QCOMPARE(KeyboardLayout::activeName(), switched ? m_userLayout : m_laterLayout);
    }
};

HV_TEST_MAIN(TestMainFormKeyboard)
#include "tst_mainformkeyboard.moc"
