// The notice board against the fake exchange: the wait window and its worker, the notice window
// with its text and geometry, blank answers, and failures shown once in a box.
#include "support/LoopbackServer.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"
#include "support/XmlCompare.h"

#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/exchange/Fixtures.h"

#include "components/common/WorkerThread.h"
#include "components/noticeboard/zkrBackgroundFm.h"
#include "components/noticeboard/zkrMessageBoard.h"
#include "components/noticeboard/zkrMessageBoardFm.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

using fakeexchange::FakeExchange;
using fakeexchange::Scenario;
using noticeboard::TMessageBoard;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

namespace {

// Used both as the key of the scripted replies and as the last part of the request path, which
// noticesShown expects to be /soap/IZOKRInfo.
const QString noticeService = QStringLiteral("IZOKRInfo");
// The identifier for the ordinary case. The scenario picks its reply by identifier, so tests that
// need another answer pass "blank" or "refused" to setUp instead.
const QString softwareId = QStringLiteral("{6A1C2F40-7D3B-4E55-9C1A-2B8F0E4D7A91}");

// Closes any notice window that comes up and counts it, for the cases that must show none (an
// undriven modal window would otherwise wait for ever).
class NoticeWindowCatcher {
public:
    // Polls instead of waiting for a signal. A modal window runs a nested event loop in which this
    // timer still fires, so the window can be found and closed while Execute is blocked inside it.
    NoticeWindowCatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is up or when it is of another type, so the
            // wait window of the fetch is left alone.
            if (auto* board
                = qobject_cast<noticeboard::TfmMessageBoard*>(QApplication::activeModalWidget())) {
                ++m_caught;
                // Rejecting ends the window's loop and lets the blocked Execute return. The count
                // is raised first, so the caller finds it already updated.
                board->reject();
            }
        });
        // A 10 ms interval keeps the delay small when a window does come up.
        m_timer.start(10);
    }
    int caught() const { return m_caught; }

private:
    // The connected lambda holds a pointer to the catcher. It is dropped together with this timer,
    // its sender, so it cannot run after the catcher is gone.
    QTimer m_timer;
    int m_caught = 0;
};

// An address where nothing listens.
QString deadAddress()
{
    // The port comes from the test support on each call, so nothing here depends on a fixed number
    // being free.
    return QStringLiteral("http://127.0.0.1:%1").arg(testsupport::closedPort());
}

} // namespace

// One fake exchange serves all the tests and is reset between them. The helpers stand outside the
// private slots because Qt Test would run a slot without arguments as a test of its own.
class TestMessageBoard : public QObject {
    Q_OBJECT

    fakeexchange::ExchangeFixture m_exchange { QStringLiteral("notices.json") };

    QString baseUrl() const { return m_exchange.baseUrl(); }

    // The address is read from the running exchange, so the exchange has to be started first. A
    // test that needs another address sets it after this call, as the later value replaces this
    // one.
    void setUp(TMessageBoard& board, const QString& id = softwareId)
    {
        board.setSoftwareID(id);
        board.setURL(baseUrl());
    }

    // The reply is placed before the scenario's own ones, so it answers the next fetch whatever
    // identifier the board sends. The reset in init takes it away again.
    void prependNotices(const QJsonObject& reply)
    {
        m_exchange->scenario().prependReply(noticeService, QStringLiteral("GetNotices"), reply);
    }

private slots:
    void initTestCase() { m_exchange.start(); }

    // Runs before each test and each data row, so call counts start from zero and replies put in
    // front by an earlier row are gone.
    void init() { m_exchange.reset(); }

    void cleanup()
    {
        // A worker can outlive Execute when the wait window was closed early. Waiting for it here
        // keeps its late request or answer out of the next test. The windows are checked
        // afterwards, when no worker is left that could still cause one.
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        HV_VERIFY_NO_WINDOWS_LEFT();
    }

    // Each notice is followed by an empty line, in a window with the board's caption; the request is
    // the literal envelope sent to the trimmed address.
    void noticesShown()
    {
        TMessageBoard board;
        setUp(board);
        // Replaces the address given by setUp with the same one between blanks. The request path
        // checked further down shows that the blanks did not reach the request.
        board.setURL(QStringLiteral("  ") + baseUrl() + QStringLiteral(" "));
        board.setCaption(QStringLiteral("Доска объявлений ЗОКР"));
        QString shown;
        // The driver is created before Execute, which blocks while the notice window is open. The
        // text is copied out inside the callback, since the window is not available to the test
        // afterwards.
        auto driver = testsupport::ModalDialogDriver::of<noticeboard::TfmMessageBoard>(
            QStringLiteral("fmMessageBoard"), [&shown](noticeboard::TfmMessageBoard* window) {
                QCOMPARE(window->windowTitle(), QStringLiteral("Доска объявлений ЗОКР"));
                const auto* notices = testsupport::named<QPlainTextEdit>(*window, "memNotices");
                shown = notices->toPlainText();
                QVERIFY(notices->isReadOnly());
                QCOMPARE(notices->focusPolicy(), Qt::ClickFocus);
                QCOMPARE(notices->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                QTest::mouseClick(testsupport::named<QPushButton>(*window, "btnClose"), Qt::LeftButton);
            });

        // The result is false even though the notices were fetched and shown. Success has to be
        // read from the window and from the empty error message, not from this value.
        QCOMPARE(board.Execute(), false);

        QVERIFY(driver.done());
        // The two notices are separated by "\n\n", a line end and an empty line, and no feed
        // follows the last one because the answer does not end with one.
        QCOMPARE(
            shown, QStringLiteral("Торги 15.01 начнутся в 10:00\n\nПриём заявок на сессию 16.01 закрыт"));
        QCOMPARE(board.ErrorMessage(), QString());
        QCOMPARE(m_exchange->requests().count(), 1);
        const testsupport::HttpRequest request = m_exchange->requests().last();
        // The service path is appended to the board's address: /soap/ followed by the interface
        // name.
        QCOMPARE(request.path(), QStringLiteral("/soap/IZOKRInfo"));
        QCOMPARE(
            request.headers.value("SOAPAction"), QByteArray("\"urn:ZOKRInfoIntf-IZOKRInfo#GetNotices\""));
        HV_COMPARE_XML(request.body,
            fakeexchange::envelopeFixture(
                noticeService, QStringLiteral("GetNotices"), QStringLiteral("request")));
    }

    // Pairs the text in the service's answer with the text expected in the window.
    void noticeWindowText_data()
    {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("memo");
        // The single line feed is doubled, which puts an empty line between A and B.
        QTest::newRow("two lines") << "A\nB"
                                   << "A\n\nB";
        // A feed at the very end is doubled like any other, so the text ends with two.
        QTest::newRow("trailing line feed") << "A\n"
                                            << "A\n\n";
        // The Cyrillic letters and digits pass unchanged, while the rouble sign and the star
        // become one question mark each, so the length of the text stays the same.
        QTest::newRow("outside the code page") << "Сбор 100 ₽ ★"
                                               << "Сбор 100 ? ?";
    }

    void noticeWindowText()
    {
        QFETCH(QString, response);
        QFETCH(QString, memo);
        // A successful answer has "return" set to true and carries the notices in the output
        // parameter Response.
        prependNotices(
            QJsonObject { { "return", true }, { "out", QJsonObject { { "Response", response } } } });
        TMessageBoard board;
        setUp(board);
        QString shown;
        auto driver = testsupport::ModalDialogDriver::of<noticeboard::TfmMessageBoard>(
            QStringLiteral("fmMessageBoard"), [&shown](noticeboard::TfmMessageBoard* window) {
                shown = testsupport::named<QPlainTextEdit>(*window, "memNotices")->toPlainText();
                // Escape rejects a dialog in Qt. This covers a second way to close the window
                // besides the button used in noticesShown.
                QTest::keyClick(window, Qt::Key_Escape);
            });
        board.Execute();
        QVERIFY(driver.done());
        QCOMPARE(shown, memo);
    }

    // Checks the form by itself, without a board or a fetch. The first measurements are taken
    // before the window is shown, so they are the form's own starting values.
    void noticeWindowGeometry()
    {
        noticeboard::TfmMessageBoard window;
        const auto* memo = testsupport::named<QPlainTextEdit>(window, "memNotices");
        const auto* close = testsupport::named<QPushButton>(window, "btnClose");
        QCOMPARE(window.size(), QSize(480, 360));
        QCOMPARE(memo->geometry(), QRect(6, 6, 468, 313));
        QCOMPARE(close->geometry(), QRect(203, 327, 75, 25));
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        // The memo grows with the window; the button keeps its distance to the left and bottom.
        window.resize(580, 410);
        // Qt holds back the resize event of a hidden widget until it is shown, so the children
        // have their new places only after this call.
        window.show();
        // The window grew by 100 by 50, from 480 by 360. The memo takes up both: 468 becomes 568
        // and 313 becomes 363. The button moves down by 50, from 327 to 377, and keeps its left
        // edge at 203.
        QCOMPARE(memo->geometry(), QRect(6, 6, 568, 363));
        QCOMPARE(close->geometry(), QRect(203, 377, 75, 25));
    }

    void blankResponseShowsNothing()
    {
        TMessageBoard board;
        setUp(board, QStringLiteral("blank"));
        // A catcher is used rather than a driver, since no window is expected. Should one come up,
        // it is closed and counted, and the test fails instead of hanging.
        NoticeWindowCatcher catcher;
        board.Execute();
        // One recorded call shows that the board did ask, so the missing window is due to the
        // blank answer and not to a fetch that never took place.
        QCOMPARE(m_exchange->calls().count(), 1);
        QCOMPARE(catcher.caught(), 0);
    }

    // Each row causes a failure in one of three ways: by an identifier the scenario refuses, by a
    // reply put in front, or by an address without a server.
    void failureBox_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("reply"); // put before the scenario's replies, or empty
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QString>("text");

        // No reply is put in front here; the scenario itself answers this identifier with False.
        QTest::newRow("service answers False")
            << "refused" << QByteArray() << true << "Доска объявлений временно недоступна";
        // For an HTTP failure the box shows the status in brackets before the wording, as in
        // "(503) ...".
        QTest::newRow("503 with its code")
            << softwareId << QByteArray(R"({"fault": {"kind": "http", "status": 503}})") << true
            << "(503) Сервис недоступен";
        QTest::newRow("502 in the notices wording")
            << softwareId << QByteArray(R"({"fault": {"kind": "http", "status": 502}})") << true
            << "(502) Плохой шлюз";
        // A fault has no HTTP code to show, so its string appears alone, without brackets and
        // without the detail.
        QTest::newRow("SOAP fault without code")
            << softwareId
            << QByteArray(
                   R"({"fault": {"kind": "soapFault", "string": "Ошибка доски", "detail": "EInfoError"}})")
            << true << "Ошибка доски";
        QTest::newRow("no server") << softwareId << QByteArray() << false
                                   << "Невозможно установить соединение с сервером";
    }

    // A failed fetch is shown once, in a box with an OK button and an empty title, and no notice
    // window follows.
    void failureBox()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, reply);
        QFETCH(bool, serverThere);
        QFETCH(QString, text);
        // An empty reply column leaves the scenario's own answers in force.
        if (!reply.isEmpty())
            prependNotices(QJsonDocument::fromJson(reply).object());
        TMessageBoard board;
        setUp(board, id);
        // This must follow setUp, which would otherwise put the live address back.
        if (!serverThere)
            board.setURL(deadAddress());
        testsupport::MessageBoxScript boxes;
        // The answer is scripted before Execute, because the box comes up during that call and
        // there is no user to press OK.
        boxes.answer(MsgResult::Ok);
        NoticeWindowCatcher catcher;

        QCOMPARE(board.Execute(), false);

        QCOMPARE(boxes.shown().size(), 1);
        const platform::MessageRequest& box = boxes.shown().first();
        QCOMPARE(box.text, text);
        QCOMPARE(box.caption, QString());
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QCOMPARE(box.icon, MsgIcon::None);
        QCOMPARE(catcher.caught(), 0);
        // A failure that was told in a box leaves the error message empty. The missing inputs
        // tested below do the opposite: they fill the message and show no box.
        QCOMPARE(board.ErrorMessage(), QString());
    }

    // With both inputs missing the message is the one about the address, so the address is checked
    // before the identifier.
    void missingInputs_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("error");
        QTest::newRow("no URL") << QString() << softwareId << "Не задан путь подключения";
        QTest::newRow("no application")
            << "http://127.0.0.1:1" << QString() << "Не задан идентификатор приложения";
        QTest::newRow("neither") << QString() << QString() << "Не задан путь подключения";
    }

    // Without a URL or an application identifier nothing is asked and nothing shown.
    void missingInputs()
    {
        QFETCH(QString, url);
        QFETCH(QString, id);
        QFETCH(QString, error);
        TMessageBoard board;
        board.setURL(url);
        board.setSoftwareID(id);
        QCOMPARE(board.Execute(), false);
        QCOMPARE(board.ErrorMessage(), error);
        QCOMPARE(m_exchange->calls().count(), 0);
        // Checked at once and without waiting: the inputs are refused before a worker is started,
        // so there is none to wait for.
        QCOMPARE(components::liveWorkerCount(), 0);
    }

    // Closing the wait window while the fetch runs shows nothing, neither then nor when the worker's
    // answer arrives later.
    void closingTheWaitWindowWhileFetching()
    {
        // The reply is a valid one with notices, held back for 800 ms. That leaves time to close
        // the wait window first, and an answer that would open a notice window if it were still
        // heeded.
        prependNotices(QJsonDocument::fromJson(
            R"({"return": true, "out": {"Response": "Поздно"}, "fault": {"kind": "delay", "ms": 800}})")
                           .object());
        TMessageBoard board;
        setUp(board);
        auto driver = testsupport::ModalDialogDriver::of<noticeboard::TfmBackground>(
            QStringLiteral("fmBackground"), [](noticeboard::TfmBackground* wait) {
                QCOMPARE(wait->size(), QSize(413, 98));
                QVERIFY(wait->windowFlags().testFlag(Qt::FramelessWindowHint));
                QCOMPARE(wait->windowTitle(), QString());
                QCOMPARE(testsupport::named<QLabel>(*wait, "lbBackgroundMessage")->text(),
                    QStringLiteral("Ожидайте, идет получение данных..."));
                QCOMPARE(testsupport::named<QLabel>(*wait, "lbBackgroundMessage")->geometry(),
                    QRect(8, 41, 397, 16));
                QCOMPARE(
                    testsupport::named<QLabel>(*wait, "lbBackgroundMessage")->alignment(), Qt::AlignCenter);
                // The window can be up before its fetch has begun. Closing it then would test a
                // different case, so the close waits until the fetch is running.
                QTRY_VERIFY(wait->InProcess());
                wait->close();
            });
        NoticeWindowCatcher catcher;

        board.Execute();
        QVERIFY(driver.done());

        // The order matters. The request must have arrived, then the worker must have ended, and
        // then the events it may have queued are processed. Only after that does a count of zero
        // show that the late answer opened nothing.
        QVERIFY(m_exchange->calls().waitForCount(1));
        QTRY_COMPARE(components::liveWorkerCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(catcher.caught(), 0);
    }
};

// The moc output is included after the class because the class is declared in this source file.
HV_TEST_MAIN(TestMessageBoard)
#include "tst_messageboard.moc"
