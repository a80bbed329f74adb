#include "support/TestMain.h"

#include "platform/gui/FileDialog.h"
#include "platform/gui/MessageBox.h"

using platform::MessageBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

class TestMessageBoxScript : public QObject {
    Q_OBJECT
private slots:
    void scriptedBoxIsRecordedAndAnswered()
    {
        testsupport::MessageBoxScript script;
        script.answer(MsgResult::Yes).answer(MsgResult::Ok);
        QCOMPARE(MessageBox::show(nullptr, QStringLiteral("Вы действительно хотите подать эту заявку?"),
                     QStringLiteral("Подать заявки"), MsgIcon::Question, MsgButtons::YesNo),
            MsgResult::Yes);
        MessageBox::showError(QStringLiteral("Ошибка при удалении лота!"));
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[0].caption, QStringLiteral("Подать заявки"));
        QCOMPARE(script.shown()[0].icon, MsgIcon::Question);
        QCOMPARE(script.shown()[0].buttons, MsgButtons::YesNo);
        QCOMPARE(script.shown()[1].icon, MsgIcon::Error);
        QCOMPARE(script.texts().last(), QStringLiteral("Ошибка при удалении лота!"));
        QCOMPARE(script.unanswered(), 0);
    }

    void unscriptedBoxFailsAtOnce()
    {
        QEXPECT_FAIL("", "an unscripted box fails the running test instead of blocking", Continue);
        const MsgResult answer = MessageBox::show(
            nullptr, QStringLiteral("Не выбрана сессия!"), {}, MsgIcon::Warning, MsgButtons::YesNo);
        // Answered with the escape button so the code under test can go on.
        QCOMPARE(answer, MsgResult::No);
    }

    void unusedAnswerFailsTheTest_data()
    {
        QTest::addColumn<bool>("fileDialog");
        QTest::newRow("message box") << false;
        QTest::newRow("file dialog") << true;
    }

    void unusedAnswerFailsTheTest()
    {
        QFETCH(bool, fileDialog);
        QEXPECT_FAIL("", "a scripted answer the code never asked for fails the test", Continue);
        if (fileDialog) {
            testsupport::FileDialogScript script;
            script.answer(QStringLiteral("/tmp/never.xlsx"));
        } else {
            testsupport::MessageBoxScript script;
            script.answer(MsgResult::Yes);
        }
    }

    void scriptedFileDialogs()
    {
        testsupport::FileDialogScript script;
        script.answer(QStringLiteral("/tmp/list.xlsx")).answer(QString());
        QCOMPARE(platform::FileDialog::getOpenFileName(nullptr, QStringLiteral("Открыть")),
            QStringLiteral("/tmp/list.xlsx"));
        QVERIFY(platform::FileDialog::getSaveFileName(nullptr, QStringLiteral("Сохранить")).isEmpty());
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[1].kind, platform::FileDialogRequest::Kind::Save);
    }
};

HV_TEST_MAIN(TestMessageBoxScript)
#include "tst_messageboxscript.moc"
