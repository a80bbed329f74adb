// The connect commands and the keyboard layout: only the connect tool button switches to the
// Russian layout, and closing the window restores the layout that was active before.
#include "ExchangeProgram.h"
#include "MainFormDouble.h"
#include "support/NamedChild.h"

#include "bidloader/mainwindow/main_Form.h"
#include "platform/KeyboardLayout.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTabWidget>

#include <memory>

using testsupport::named;

using platform::KeyboardLayout;
using testsupport::ModalDialogDriver;

// Runs one table-driven test in which each row starts a whole program on the fake exchange. A row
// names the command to trigger and how the connect should go; the scenario is bent to that outcome
// before the program starts, the expected dialogs and boxes get their scripts next, and then the
// command is triggered. The layout is checked twice, after the connect and after the window is
// closed. The active layout is shared by the rows, so init() resets it.
class TestMainFormKeyboard : public QObject {
    Q_OBJECT

private:
    // The checks tell the outcomes apart only if these two differ from each other and the first
    // differs from Tmain_Form::russianLayout().
    const QString m_userLayout = QStringLiteral("00000423");
    const QString m_laterLayout = QStringLiteral("00000422");

private slots:
    // A row ends with whatever layout closing left active, the later one when there was no switch,
    // so the starting layout is set anew.
    void init() { QVERIFY(KeyboardLayout::activate(m_userLayout)); }

    void connectAndClose_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("outcome"); // "connected", "ended early" or "failed"
        QTest::addColumn<bool>("switched");
        QTest::addColumn<bool>("connectedState");
        QTest::addColumn<QString>("errorText");

        QTest::newRow("tool button connects and switches") << "tool"
                                                           << "connected" << true << true << "";
        QTest::newRow("menu item connects without switching") << "menu"
                                                              << "connected" << false << true << "";
        QTest::newRow("connect ended early: no switch")
            << "tool"
            << "ended early" << false << false
            << QStringLiteral("Сервер подключения передал для подключения «ЗОКР» неполный список адресов "
                              "сервисов: 3 из 4");
        QTest::newRow("connect failed: error box, no switch")
            << "tool"
            << "failed" << false << false << QStringLiteral("Сервер не отвечает");
        QTest::newRow("closed without connecting") << "none"
                                                   << "connected" << false << false << "";
    }

    void connectAndClose()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, outcome);
        QFETCH(bool, switched);
        QFETCH(bool, connectedState);
        QFETCH(QString, errorText);

        ExchangeProgram program;
        // The reply gives three tab-separated addresses where four are expected, which is the "3
        // of 4" in the expected message.
        if (outcome == QLatin1String("ended early"))
            program.exchange().scenario().prependReply(QStringLiteral("IPathLoaderSrv"),
                QStringLiteral("GetDllPathAndMenu"),
                { { "return", true },
                    { "out",
                        QJsonObject { { "Menu", "ЗОКР" }, { "Paths", "{base}\t{base}/update\t{base}/login" },
                            { "Msg", "" } } } });
        // This fault comes later, on the firm look-up, so the sign-in dialog still appears in the
        // failed row.
        if (outcome == QLatin1String("failed"))
            program.exchange().scenario().prependReply(QStringLiteral("IAppServerSOAP"),
                QStringLiteral("firm_name_OP"),
                { { "fault", QJsonObject { { "kind", "soapFault" }, { "string", "Сервер не отвечает" } } } });
        Tmain_Form& form = program.start();
        testsupport::MessageBoxScript boxes;
        if (!errorText.isEmpty())
            boxes.answer(platform::MsgResult::Ok);
        std::unique_ptr<ModalDialogDriver> signIn;
        std::unique_ptr<ModalDialogDriver> notices;
        // Drivers are made just for the rows in which the dialogs appear: without a trigger, or
        // with the address list cut short, none comes. Holding them in pointers keeps them alive
        // past this block.
        if (trigger != QLatin1String("none") && outcome != QLatin1String("ended early")) {
            signIn = std::make_unique<ModalDialogDriver>(
                ExchangeProgram::signInDriver(ExchangeProgram::broker()));
            notices = std::make_unique<ModalDialogDriver>(ExchangeProgram::noticeDriver());
        }

        if (trigger == QLatin1String("tool"))
            clickToolButton(form, named<QAction>(form, "tool_connect_TB"));
        else if (trigger == QLatin1String("menu"))
            named<QAction>(form, "Connect_DB")->trigger();
        // Starting the program asks the exchange nothing by itself; calls come with the connect
        // command.
        QCOMPARE(program.callNames().isEmpty(), trigger == QLatin1String("none"));
        QCOMPARE(program.terminateRequests(), 0);

        QCOMPARE(KeyboardLayout::activeName(), switched ? Tmain_Form::russianLayout() : m_userLayout);
        // Both connect commands go by the connection state and not by which of them was used, so a
        // failed connect leaves both ready for another try.
        QCOMPARE(named<QAction>(form, "tool_connect_TB")->isEnabled(), !connectedState);
        QCOMPARE(named<QAction>(form, "Connect_DB")->isEnabled(), !connectedState);
        QCOMPARE(named<QTabWidget>(form, "cxPageControl1")->isVisible(), connectedState);
        if (connectedState)
            QCOMPARE(
                named<QTabWidget>(form, "cxPageControl1")->currentIndex(), int(Tmain_Form::PageCurrentBids));
        if (errorText.isEmpty()) {
            QVERIFY(boxes.shown().isEmpty());
        } else {
            QCOMPARE(boxes.texts(), QStringList { errorText });
            // A fault from the exchange shows as an error, while the early end is told as
            // information.
            QCOMPARE(boxes.shown().first().icon,
                outcome == QLatin1String("failed") ? platform::MsgIcon::Error
                                                   : platform::MsgIcon::Information);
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
