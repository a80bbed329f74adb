// The connection dialog driven as a user would, against the fake exchange's service locator: the
// delay before the first attempt, success, the error mode with its advice, trying again, aborting,
// closing while an attempt runs, the proxy edited (also through the import menu) and used, and the
// support mail link.
#include "support/HttpProxy.h"
#include "support/TestMain.h"

#include "ConnectionDialogFixture.h"

#include "components/common/WorkerThread.h"
#include "components/pathloader/zkrRichEditURL.h"
#include "platform/Settings.h"
#include "platform/gui/Desktop.h"

#include <QAction>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHelpEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QUrlQuery>

using pathloader::TfmPathLoaderConnection;
using pathloader::TPathLoader;
using pathloader::TRichEditURL;

namespace {

// The heights add up by panel. An aborted dialog with the proxy group is 113 + 127 = 240 high, the
// error mode is 113 + 228 = 341 without that group and 468 with it. geometryKeepsCentre also
// measures growth from the connecting height.
constexpr int kConnectingHeight = 64 + 49;
constexpr int kTipsHeight = 228;
constexpr int kProxyHeight = 127;

// What the user sees of the dialog's mode.
struct ModeView {
    // The field order is part of the contract: connectingView, abortedView and errorView fill this
    // struct by position, so a field moved or inserted here shifts the meaning of the bare
    // booleans in them.
    QString status;
    QString picture; // the one visible of imgConnection, imgAbort, imgError
    bool abortShown = false;
    bool tryAgainShown = false;
    bool tipsShown = false;
    bool proxyShown = false;
    bool proxyEditable = false;
    int clientHeight = 0;

    // The defaulted comparison covers each field, so one QCOMPARE checks the whole mode and a new
    // field takes part without further code.
    bool operator==(const ModeView&) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and prints both sides with it when
// they differ. It frees the result with delete[], so the text has to come from qstrdup and not
// from a temporary's buffer.
char* toString(const ModeView& view)
{
    // Status and picture go in through the two-argument form, which replaces both markers in one
    // pass, so a "%2" inside the status would not be taken for the picture's place. The booleans
    // print as 0 or 1.
    return qstrdup(QStringLiteral("status «%1», picture %2, abort %3, try again %4, tips %5, proxy %6 "
                                  "editable %7, height %8")
                       .arg(view.status, view.picture)
                       .arg(view.abortShown)
                       .arg(view.tryAgainShown)
                       .arg(view.tipsShown)
                       .arg(view.proxyShown)
                       .arg(view.proxyEditable)
                       .arg(view.clientHeight)
                       .toUtf8()
                       .constData());
}

ModeView viewOf(const TfmPathLoaderConnection* dialog)
{
    // Reads the mode from the widgets and not from showMode(), so the tests compare what is really
    // laid out. Visibility is asked relative to the dialog, which gives the panel's own state even
    // when the dialog itself is not on screen.
    ModeView view;
    view.status = child<QLabel>(dialog, "lblStatus")->text();
    // The names of the visible pictures are appended to each other. With exactly one visible the
    // result is that name; two at once give a joined name such as "imgConnectionimgError" and none
    // gives an empty string, and neither equals an expected view.
    for (const char* picture : { "imgConnection", "imgAbort", "imgError" }) {
        if (child<QWidget>(dialog, picture)->isVisibleTo(dialog))
            view.picture += QLatin1String(picture);
    }
    view.abortShown = child<QPushButton>(dialog, "btnAbort")->isVisibleTo(dialog);
    view.tryAgainShown = child<QPushButton>(dialog, "btnTryAgain")->isVisibleTo(dialog);
    view.tipsShown = child<QWidget>(dialog, "pnlTips")->isVisibleTo(dialog);
    view.proxyShown = child<QWidget>(dialog, "pnlProxy")->isVisibleTo(dialog);
    // Starts true and is cleared by the first disabled widget, so the proxy counts as editable
    // only when the three edits, their labels and the import button are all enabled.
    bool editable = true;
    for (const char* name : { "edtProxyServer", "edtProxyUser", "edtProxyPassword", "btnImportProxy",
             "lblProxyServer", "lblProxyUser", "lblProxyPassword" })
        editable = editable && child<QWidget>(dialog, name)->isEnabled();
    view.proxyEditable = editable;
    // QWidget::height() leaves out the window frame, so the value can be compared with the
    // constants above whatever the window manager adds.
    view.clientHeight = dialog->height();
    return view;
}

ModeView connectingView()
{
    // By position: abort is shown; try again, tips, proxy group and proxy editing are off. The
    // proxy group stays hidden while connecting even when the component allows setting a proxy.
    return { QStringLiteral("Идет соединение с ЗОКР"), QStringLiteral("imgConnection"), true, false, false,
        false, false, kConnectingHeight };
}

ModeView abortedView(bool allowSetProxy)
{
    // After an abort the proxy group is both shown and editable, or neither, so the one flag fills
    // both fields and also decides between 240 and 113 for the height.
    return { QStringLiteral("Соединение прервано пользователем"), QStringLiteral("imgAbort"), false, true,
        false, allowSetProxy, allowSetProxy, kConnectingHeight + (allowSetProxy ? kProxyHeight : 0) };
}

ModeView errorView(const QString& status, bool allowSetProxy, bool proxyEditable)
{
    // Whether the proxy can be edited is a parameter of its own here, because the group may be
    // shown but disabled: a locator that answers with a refusal was reached, so the proxy is not
    // what has to change.
    return { status, QStringLiteral("imgError"), false, true, true, allowSetProxy, proxyEditable,
        kConnectingHeight + kTipsHeight + (allowSetProxy ? kProxyHeight : 0) };
}

// The texts of the links in a document, in order.
QStringList anchorTexts(const QTextDocument* document)
{
    // Walks blocks and, inside each, fragments, which are runs of text with one character format.
    // A link shown in a single format is one fragment and so gives one entry; a link that appears
    // twice in the text is listed twice.
    QStringList anchors;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isAnchor())
                anchors.append(it.fragment().text());
        }
    }
    return anchors;
}

// Clicks the first link whose text is `text`, where the user would.
void clickLink(TRichEditURL* tips, const QString& text)
{
    QTextDocument* document = tips->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.text() == text) {
                QTextCursor cursor(document);
                // One character into the fragment puts the cursor between the link's first two
                // characters, so the centre of its rectangle lies on the link's text. At the
                // fragment's start the point would sit on the border with the text before it.
                cursor.setPosition(fragment.position() + 1);
                tips->ensureCursorVisible();
                // The link has to be scrolled into view before its position is taken: cursorRect()
                // answers in viewport coordinates, and a click computed before the scroll would
                // land somewhere else or outside the viewport.
                tips->setTextCursor(cursor);
                tips->ensureCursorVisible();
                const QPoint at = tips->cursorRect(cursor).center();
                QTest::mouseClick(tips->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
    }
    // Records the failure but does not end the calling test. The caller goes on, and its wait for
    // the desktop request then fails as well.
    QTest::qFail(qPrintable(QStringLiteral("no link %1").arg(text)), __FILE__, __LINE__);
}

// Builds the whole expected text of the tips. The empty string in the list becomes a blank line,
// and nothing follows the last advice. Error "X" with advice "A" and "B" gives "Ошибка:", "X", a
// blank line, "Рекомендации по устранению:", "A", "B", each on its own line.
QString tipsText(const QString& error, const QStringList& advice)
{
    return QStringList { QStringLiteral("Ошибка:"), error, QString(),
        QStringLiteral("Рекомендации по устранению:") }
               .join(u'\n')
        + u'\n' + advice.join(u'\n');
}

// The address occurs twice, once in the third and once in the fourth line. The link check in
// errorMode counts occurrences, so these four lines stand for two expected links.
QStringList connectionAdvice(const QString& url)
{
    return {
        QStringLiteral("* Проверьте Ваше соединение с Интернет"),
        QStringLiteral("* Если соединение с Интернет осуществляется через прокси-сервер, проверьте настройки "
                       "прокси-сервера (обратитесь к Вашему техническому специалисту)"),
        QStringLiteral("* Проверьте из браузера доступность адреса ") + url,
        QStringLiteral(
            "* Если у Вас включен файрвол(брандмауэр) или установлен антивирус, проверьте, не блокируют "
            "ли они соединение данного приложения с адресом ")
            + url + QStringLiteral(" (обратитесь к Вашему техническому специалисту)"),
    };
}

const QString kMail = QStringLiteral("mailto:support@exchange.local");
// The advice contains the text of kMail exactly once, and that is the part expected to be a link.
// The two constants have to change together, or the link count in errorMode no longer matches.
const QString kMailAdvice
    = QStringLiteral("* Свяжитесь со службой технической поддержки. (mailto:support@exchange.local)");

void waitForError(TfmPathLoaderConnection* dialog)
{
    // Keeps the event loop running while it polls, so the delay timer and the worker's answer can
    // get through. If the time runs out the macro returns from this helper only; the code after
    // the call still runs, with the failure already recorded.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->showMode(), TfmPathLoaderConnection::smError, 10000);
}

} // namespace

// The tests share one pattern. They queue a reply at the fake exchange, build a loader, and pass
// execute() a callback that drives the open dialog. Once execute() has returned, they check the
// loader for what the dialog handed back. Failed checks inside a callback leave only the callback,
// not the test.
class TestPathLoaderConnection : public QObject {
    Q_OBJECT

    std::unique_ptr<ConnectionDialogFixture> m_fixture;
    // Filled by the desktop hooks that supportMail and locatorLink install. It is emptied before
    // each test and each data row, so a size of 1 means exactly one request from the current run.
    QList<platform::DesktopRequest> m_opened;

    // Usable only after initTestCase, which creates the fixture; the exchange is then the same for
    // all tests and is brought back to its start by the reset in init.
    fakeexchange::FakeExchange& exchange() { return m_fixture->exchange(); }

private slots:
    void initTestCase() { m_fixture = std::make_unique<ConnectionDialogFixture>(); }

    void init()
    {
        m_fixture->reset();
        m_opened.clear();
    }

    // Runs after each data row too, also after a failed one. The environment matters because
    // proxyEdited sets http_proxy for the whole process, and a value left there would steer the
    // attempts of later tests through a proxy that is gone.
    void cleanup()
    {
        HV_VERIFY_NO_WINDOWS_LEFT();
        ConnectionDialogFixture::clearProxyEnvironment();
        testsupport::installStrictHooks();
        // Every abandoned attempt ends by itself.
        QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 10000);
    }

    void delay_data()
    {
        QTest::addColumn<bool>("allowSetProxy");
        QTest::addColumn<int>("delaySeconds");
        QTest::addColumn<int>("interval");
        QTest::newRow("proxy allowed, 3 s") << true << 3 << 3000;
        QTest::newRow("proxy allowed, no delay") << true << 0 << 100;
        // A delay of 3 seconds is requested here as well, yet 100 ms is expected: the delay gives
        // time to reach the proxy settings, so without them the short interval applies, the same
        // one as for a delay of 0.
        QTest::newRow("proxy not allowed") << false << 3 << 100;
    }

    // The dialog opens connecting, with the first attempt held back by its timer; "Прервать" before
    // that stops the timer and shows the aborted mode, with the proxy group when it may be set.
    void delay()
    {
        QFETCH(bool, allowSetProxy);
        QFETCH(int, delaySeconds);
        QFETCH(int, interval);
        auto loader = m_fixture->loader();
        loader->setAllowSetProxy(allowSetProxy);
        loader->setConnectionDelay(delaySeconds);
        // A long answer, so that even the short delay cannot end the dialog before the test looks.
        m_fixture->prependReply(R"({"fault": {"kind": "delay", "ms": 3000}, "return": true,
            "out": {"Menu": "ЗОКР", "Paths": "{base}\t{base}\t{base}\t{base}", "Msg": ""}})");

        // The callback runs with the dialog open and its timer already started. The checks before
        // the click therefore have as little as 100 ms on the timer, and only the long answer
        // keeps them independent of how fast they run.
        const bool result = m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            auto* timer = child<QTimer>(dialog, "tmrDelay");
            QCOMPARE(timer->interval(), interval);
            QVERIFY(timer->isActive());
            QCOMPARE(viewOf(dialog), connectingView());
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Кварис "));
            QCOMPARE(dialog->width(), 420);

            click(dialog, "btnAbort");
            QVERIFY(!timer->isActive());
            QCOMPARE(viewOf(dialog), abortedView(allowSetProxy));
            dialog->close();
        });
        // Giving up after an abort is a negative result with an empty message. This is how a
        // caller tells the user's own decision from a failure, which leaves a text in
        // ErrorMessage().
        QVERIFY(!result);
        QCOMPARE(loader->ErrorMessage(), QString());
    }

    // The first attempt waits for the delay, then the locator's answer ends the dialog with success;
    // shown before any main window, the dialog is a window with a taskbar entry of its own.
    void success()
    {
        auto loader = m_fixture->loader();
        loader->setConnectionDelay(1);
        loader->setMenuID(QStringLiteral("menu-7"));
        QElapsedTimer shown;
        // Starts with a value that is neither a window nor a dialog, so the comparison after
        // execute() fails if the callback never came to set it.
        Qt::WindowType type = Qt::Widget;
        QVERIFY(m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            shown.start();
            type = dialog->windowType();
            QVERIFY(exchange().calls().waitForCount(1, 10000));
            // The limit is below the full second because the timer was started before this clock,
            // so the time measured here may come out slightly short of 1000 ms although the delay
            // was kept.
            QVERIFY2(shown.elapsed() >= 900, "the first attempt waits for the connection delay");
            // Nothing closes the dialog here: it has to disappear by itself when the answer
            // arrives, and that makes execute() return true.
            QTRY_VERIFY(!dialog->isVisible());
        }));
        QCOMPARE(type, Qt::Window);
        QCOMPARE(loader->MenuCaption(), QStringLiteral("ЗОКР"));
        const QString base = m_fixture->locatorUrl();
        // The locator sends its paths as one string separated by tabs; the loader gives them back
        // as a list in the same order, and the first of them is also the base path.
        QCOMPARE(loader->Paths(),
            (QStringList { base, base + QStringLiteral("/update"), base + QStringLiteral("/login"),
                base + QStringLiteral("/notices") }));
        QCOMPARE(loader->BasePath(), base);
        // Shows that the values set on the component reach the request itself, under the parameter
        // names the locator expects.
        const fakeexchange::RecordedCall call = exchange().calls().last();
        QCOMPARE(call.params.value(QStringLiteral("SoftwareID")).toString(), loader->SoftwareID());
        QCOMPARE(call.params.value(QStringLiteral("MenuID")).toString(), QStringLiteral("menu-7"));
    }

    // Over a visible main window the dialog stays a dialog.
    void dialogOverMainWindow()
    {
        QMainWindow main;
        main.show();
        // The window has to be really on screen before the dialog is created, since its visibility
        // decides which window type the dialog takes. Without the wait the result would depend on
        // the platform's timing.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto loader = m_fixture->loader();
        Qt::WindowType type = Qt::Widget;
        QVERIFY(m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            type = dialog->windowType();
            QTRY_VERIFY(!dialog->isVisible());
        }));
        QCOMPARE(type, Qt::Dialog);
        main.close();
    }

    void errorMode_data()
    {
        QTest::addColumn<bool>("allowSetProxy");
        QTest::addColumn<QString>("menuId");
        QTest::addColumn<QByteArray>("reply"); // empty: the usual answers
        QTest::addColumn<bool>("deadLocator");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("advice"); // "%URL%" stands for the locator
        QTest::addColumn<bool>("proxyEditable");

        const QString connectionError = QStringLiteral("Ошибка соединения");
        // Used by two rows that differ only in whether a proxy may be set, so the pair shows what
        // that setting alone changes: the advice, the proxy group and the height.
        const QByteArray notFound = R"({"fault": {"kind": "http", "status": 404}})";
        QTest::newRow("404") << true << QString() << notFound << false
                             << QStringLiteral("(404) Ресурс не найден") << connectionError
                             << QStringList { kMailAdvice } << true;
        QTest::newRow("407") << true << QString()
                             << QByteArray(R"({"fault": {"kind": "http", "status": 407}})") << false
                             << QStringLiteral("(407) Необходима авторизация прокси") << connectionError
                             << QStringList { QStringLiteral("* Проверьте настройки прокси-сервера") }
                             << true;
        QTest::newRow("503") << true << QString()
                             << QByteArray(R"({"fault": {"kind": "http", "status": 503}})") << false
                             << QStringLiteral("(503) Сервис недоступен") << connectionError
                             << QStringList { QStringLiteral("* Повторите попытку через несколько минут") }
                             << true;
        // Unlike 503 next to it, this code has no advice of its own and gets the general
        // connection advice, as do the failures without any HTTP code below.
        QTest::newRow("502") << true << QString()
                             << QByteArray(R"({"fault": {"kind": "http", "status": 502}})") << false
                             << QStringLiteral("(502) Плохой шлюз") << connectionError
                             << connectionAdvice(QStringLiteral("%URL%")) << true;
        // No HTTP status exists when nothing answers, so the error line has no code in brackets.
        // The reply column stays empty because the exchange is not contacted at all.
        QTest::newRow("no server") << true << QString() << QByteArray() << true
                                   << QStringLiteral("Невозможно установить соединение с сервером")
                                   << connectionError << connectionAdvice(QStringLiteral("%URL%")) << true;
        QTest::newRow("SOAP fault") << true << QString()
                                    << QByteArray(
                                           R"({"fault": {"kind": "soapFault", "string": "Сбой локатора"}})")
                                    << false << QStringLiteral("Сбой локатора") << connectionError
                                    << connectionAdvice(QStringLiteral("%URL%")) << true;
        // The call itself succeeds and the locator declines, here through the menu identifier.
        // That changes the status line, points to support and not to the connection, and leaves
        // the proxy group visible but disabled.
        QTest::newRow("locator refused")
            << true << QStringLiteral("refused") << QByteArray() << false
            << QStringLiteral("Для приложения не настроено ни одного подключения")
            << QStringLiteral("Ошибка обработки запроса на подключение") << QStringList { kMailAdvice }
            << false;
        // Without a proxy setting the advice shrinks to this one sentence, which carries no
        // address, so the tips contain no link at all.
        const QStringList supportOnly { QStringLiteral("* Свяжитесь со службой технической поддержки.") };
        QTest::newRow("no proxy setting, 404")
            << false << QString() << notFound << false << QStringLiteral("(404) Ресурс не найден")
            << connectionError << supportOnly << false;
        QTest::newRow("no proxy setting, refused")
            << false << QStringLiteral("refused") << QByteArray() << false
            << QStringLiteral("Для приложения не настроено ни одного подключения")
            << QStringLiteral("Ошибка обработки запроса на подключение") << supportOnly << false;
    }

    // A failure puts the dialog in its error mode: the error line (with "(code) " for an HTTP
    // status), the advice for that code with only the locator and the support mail as links, the
    // status line, the proxy group; closing it hands the error line to the component.
    void errorMode()
    {
        QFETCH(bool, allowSetProxy);
        QFETCH(QString, menuId);
        QFETCH(QByteArray, reply);
        QFETCH(bool, deadLocator);
        QFETCH(QString, error);
        QFETCH(QString, status);
        QFETCH(QStringList, advice);
        QFETCH(bool, proxyEditable);
        if (!reply.isEmpty())
            m_fixture->prependReply(reply.constData());
        const QString url = deadLocator ? ConnectionDialogFixture::deadUrl() : m_fixture->locatorUrl();
        auto loader = m_fixture->loader({ url });
        loader->setAllowSetProxy(allowSetProxy);
        loader->setMenuID(menuId);
        // The placeholder is filled in here because the locator's address is known only at run
        // time. It has to happen before the comparison and before the links are counted, as both
        // search the advice for the real address.
        advice.replaceInStrings(QStringLiteral("%URL%"), url);

        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            QCOMPARE(viewOf(dialog), errorView(status, allowSetProxy, proxyEditable));
            auto* tips = child<TRichEditURL>(dialog, "redtTips");
            QCOMPARE(tips->toPlainText(), tipsText(error, advice));
            QStringList links;
            // Derives the expected links from the advice itself, with one entry for each
            // occurrence. The 502 row gives nothing for the first two lines and one address for
            // each of the last two, so the list is the locator twice; the 404 row gives the mail
            // link once. No line holds both kinds, so the order matches the document.
            for (const QString& line : advice) {
                for (const QString& link : { url, kMail })
                    links += QStringList(line.count(link), link);
            }
            QCOMPARE(anchorTexts(tips->document()), links);
            QVERIFY(tips->isReadOnly());
            dialog->close();
        }));
        QCOMPARE(loader->ErrorMessage(), error);
        QVERIFY(loader->Paths().isEmpty());
    }

    // Whatever the server says is shown as plain text: markup stays visible as written and no
    // address in it becomes a link.
    void serverTextIsPlain()
    {
        // Each piece catches a different way of losing plain text: read as HTML, the tags would
        // vanish, "&amp;" would shrink to "&" and the anchor would become a link, while automatic
        // link detection would pick up the bare address. The server's text has to survive both.
        const QString message = QStringLiteral(
            "<b>Отказ</b> <a href=\"http://evil.example/\">жми</a> http://evil.example/x &amp; <img src=x>");
        // Written through QJsonDocument because the message contains quotes, which a hand-made
        // literal would have to escape. A false return value with a text in Msg is the locator's
        // refusal, hence the support advice below.
        m_fixture->prependReply(
            QJsonDocument(QJsonObject { { QStringLiteral("return"), false },
                              { QStringLiteral("out"), QJsonObject { { QStringLiteral("Msg"), message } } } })
                .toJson()
                .constData());
        auto loader = m_fixture->loader();
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            auto* tips = child<TRichEditURL>(dialog, "redtTips");
            QCOMPARE(tips->toPlainText(), tipsText(message, { kMailAdvice }));
            QCOMPARE(anchorTexts(tips->document()), QStringList { kMail });
            dialog->close();
        }));
        QCOMPARE(loader->ErrorMessage(), message);
    }

    // "Попробовать снова" starts a new attempt at once, with a new worker.
    void tryAgain()
    {
        // The failure is served for one call only, so the second attempt gets the usual answer and
        // can succeed. Without "once" the dialog would return to its error mode and never close.
        m_fixture->prependReply(R"({"once": true, "fault": {"kind": "http", "status": 503}})");
        auto loader = m_fixture->loader();
        QVERIFY(m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            QCOMPARE(exchange().calls().count(), 1);
            click(dialog, "btnTryAgain");
            QCOMPARE(viewOf(dialog), connectingView());
            // An attempt started by hand does not wait for the delay timer: a worker is running as
            // soon as the click has been handled.
            QVERIFY(dialog->InProcess());
            QTRY_VERIFY(!dialog->isVisible());
        }));
        QCOMPARE(exchange().calls().count(), 2);
        QCOMPARE(loader->MenuCaption(), QStringLiteral("ЗОКР"));
        // The 503 of the first attempt must not remain on the component once a later attempt has
        // succeeded.
        QCOMPARE(loader->ErrorMessage(), QString());
    }

    // "Прервать" while the locator is answering: the late answer of the abandoned worker changes
    // nothing, and the next attempt's answer is the one taken.
    void abortIgnoresLateAnswer()
    {
        // The late answer is a valid success with a caption and a path of its own. If it were
        // taken, the dialog would close or the caption would read "Поздний ответ", so either
        // mistake shows.
        m_fixture->prependReply(R"({"once": true, "fault": {"kind": "delay", "ms": 1000}, "return": true,
            "out": {"Menu": "Поздний ответ", "Paths": "{base}/late\t{base}\t{base}\t{base}", "Msg": ""}})");
        auto loader = m_fixture->loader();
        QVERIFY(m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            // Waits until the request has arrived, so the abort meets a running worker. Clicked
            // earlier, it would only stop the delay timer, which is the case covered by delay().
            QVERIFY(exchange().calls().waitForCount(1));
            click(dialog, "btnAbort");
            QCOMPARE(viewOf(dialog), abortedView(true));
            QVERIFY(!dialog->InProcess());
            // The abandoned worker gets its answer and ends; the dialog stays as it was.
            QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 10000);
            // The worker count reaching zero does not prove that events it posted to the dialog
            // have been handled. They are delivered here, so the checks below see their effect if
            // there is one.
            QCoreApplication::processEvents();
            QVERIFY(dialog->isVisible());
            QCOMPARE(viewOf(dialog), abortedView(true));

            click(dialog, "btnTryAgain");
            QTRY_VERIFY(!dialog->isVisible());
        }));
        QCOMPARE(exchange().calls().count(), 2);
        QCOMPARE(loader->MenuCaption(), QStringLiteral("ЗОКР"));
    }

    // Closing the dialog while its worker runs gives up at once; the worker ends by itself and its
    // answer reaches nobody.
    void closeWhileWorkerRuns()
    {
        m_fixture->prependReply(R"({"fault": {"kind": "delay", "ms": 1000}, "return": true,
            "out": {"Menu": "ЗОКР", "Paths": "{base}\t{base}\t{base}\t{base}", "Msg": ""}})");
        auto loader = m_fixture->loader();
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            QVERIFY(exchange().calls().waitForCount(1));
            QVERIFY(dialog->InProcess());
            dialog->close();
        }));
        // The delayed answer would have been a success, so an empty message and empty paths show
        // that nothing of it was applied. At this point the worker may still be waiting for up to
        // a second, which is why its end is awaited last.
        QCOMPARE(loader->ErrorMessage(), QString());
        QVERIFY(loader->Paths().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(components::liveWorkerCount(), 0, 10000);
    }

    // Escape does not give up: only the title bar's close button does.
    void escapeKeepsDialog()
    {
        m_fixture->prependReply(R"({"fault": {"kind": "http", "status": 500}})");
        auto loader = m_fixture->loader();
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            // QDialog rejects itself on Escape by default, so this checks behaviour the dialog has
            // to override. The close that follows still hands over the error text.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            dialog->close();
        }));
        QCOMPARE(loader->ErrorMessage(), QStringLiteral("(500) Внутренняя ошибка сервера"));
    }

    void proxyEdited_data()
    {
        QTest::addColumn<bool>("systemProxy");
        QTest::newRow("proxy typed in") << false;
        QTest::newRow("system proxy left in the edit") << true;
    }

    // The proxy edited in the dialog is what the next attempt uses: the authenticating proxy first
    // refuses, then the user types the credentials and tries again. The component gets the triple
    // back, with an empty address when the edit still shows the system proxy.
    void proxyEdited()
    {
        QFETCH(bool, systemProxy);
        const QString user = QStringLiteral("брокер");
        const QString password = QStringLiteral("пароль 1");
        testsupport::HttpProxy proxy(user, password);
        proxy.start();
        // The port is known only after the proxy has started, so the address cannot be built
        // earlier.
        const QString address = QStringLiteral("127.0.0.1:%1").arg(proxy.url().port());
        auto loader = m_fixture->loader();
        // Both rows lead to the same text in the edit and the same traffic. They differ only in
        // where the address came from, and so in what the component gets back.
        if (systemProxy)
            qputenv("http_proxy", QByteArray("http://") + address.toUtf8());
        else
            loader->setProxy(address);

        QVERIFY(m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            QCOMPARE(child<QTextEdit>(dialog, "redtTips")->toPlainText(),
                tipsText(QStringLiteral("(407) Необходима авторизация прокси"),
                    { QStringLiteral("* Проверьте настройки прокси-сервера") }));
            auto* server = child<QLineEdit>(dialog, "edtProxyServer");
            QCOMPARE(server->text(), address);
            // This local hides the outer string of the same name, so the text is typed from
            // literals below. The two parts, "пароль" and " 1", together have to equal the
            // password the proxy was given.
            auto* password = child<QLineEdit>(dialog, "edtProxyPassword");
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            // Typed as a user would; Cyrillic goes in as the input method would put it.
            auto* userEdit = child<QLineEdit>(dialog, "edtProxyUser");
            userEdit->setFocus();
            userEdit->insert(user);
            password->setFocus();
            password->insert(QStringLiteral("пароль"));
            QTest::keyClicks(password, QStringLiteral(" 1"));
            click(dialog, "btnTryAgain");
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
        }));
        // The system proxy is returned as an empty address, so it is not frozen as a fixed setting
        // and a later change of the system proxy still counts. User name and password come back in
        // both cases.
        QCOMPARE(loader->Proxy(), systemProxy ? QString() : address);
        QCOMPARE(loader->ProxyUserName(), user);
        QCOMPARE(loader->ProxyPassword(), password);
        const QList<testsupport::ProxyVisit> visits = proxy.visits().entries();
        // One visit for each attempt: the first without valid credentials, the second with them.
        // The exchange counts only one call, because the proxy answered the first request itself
        // with 407 and did not pass it on.
        QCOMPARE(visits.size(), 2);
        QVERIFY(!visits.first().authorised);
        QVERIFY(visits.last().authorised);
        QCOMPARE(visits.last().user, user);
        // A client talking to an HTTP proxy names the full address in its request line, so the
        // locator's address at the start of the target shows that the request was really sent by
        // way of the proxy.
        QVERIFY(visits.last().target.startsWith(m_fixture->locatorUrl().toUtf8()));
        QCOMPARE(exchange().calls().count(), 1);
    }

    // The import menu offers the system proxy and the default browser's own; choosing one puts its
    // address into the edit, and the next attempt uses it.
    void proxyImport()
    {
        testsupport::TempFolder& home = m_fixture->home();
        // The four files form a chain: the default handler for http names firefox.desktop,
        // profiles.ini gives the profile folder abc.default, and prefs.js there holds the host and
        // port that the menu must show as "ff-proxy.example:3128".
        home.write(QStringLiteral("home/.config/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/http=firefox.desktop\n");
        home.write(QStringLiteral("usr/share/applications/firefox.desktop"),
            "[Desktop Entry]\nType=Application\nName=Firefox\nExec=/usr/bin/firefox %u\n");
        home.write(QStringLiteral("home/.mozilla/firefox/profiles.ini"),
            "[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n");
        home.write(QStringLiteral("home/.mozilla/firefox/abc.default/prefs.js"),
            "user_pref(\"network.proxy.http\", \"ff-proxy.example\");\n"
            "user_pref(\"network.proxy.http_port\", 3128);\nuser_pref(\"network.proxy.type\", 1);\n");
        // The home folder is shared by the tests, so the default browser and its profile are taken
        // away again. The guard does this also when a failed check returns early.
        const auto removeFixture = qScopeGuard([&home] {
            QFile::remove(home.filePath(QStringLiteral("home/.config/mimeapps.list")));
            QFile::remove(home.filePath(QStringLiteral("home/.mozilla/firefox/profiles.ini")));
        });
        m_fixture->prependReply(R"({"once": true, "fault": {"kind": "http", "status": 407}})");
        auto loader = m_fixture->loader();

        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            auto* menu = child<QMenu>(dialog, "pmnuProxy");
            struct Item {
                const char* name;
                int tag;
                bool visible;
                QString text;
            };
            // Listed in menu order, since the loop compares by index and the triggers below use
            // positions 0 and 4. Visible entries show the address they would import, or "без
            // прокси" where there is none; the hidden ones keep a browser name.
            const Item items[] = { { "miFirefox", 1, true, QStringLiteral("ff-proxy.example:3128") },
                { "miOpera", 2, false, QStringLiteral("Opera") },
                { "miChrome", 3, false, QStringLiteral("Google Chrome") },
                { "miSafari", 4, false, QStringLiteral("Apple Safari") },
                { "miIE", 0, true, QStringLiteral("без прокси") } };
            // Checked first because at() in the loop requires a valid index.
            QCOMPARE(menu->actions().size(), 5);
            for (int i = 0; i < 5; ++i) {
                QAction* action = menu->actions().at(i);
                QCOMPARE(action->objectName(), QLatin1String(items[i].name));
                QCOMPARE(action->data().toInt(), items[i].tag);
                QCOMPARE(action->isVisible(), items[i].visible);
                QCOMPARE(action->text(), items[i].text);
                QVERIFY(!action->icon().isNull());
            }
            auto* server = child<QLineEdit>(dialog, "edtProxyServer");
            QCOMPARE(server->text(), QString());

            click(dialog, "btnImportProxy");
            QTRY_VERIFY(menu->isVisible());
            // trigger() fires the action without a click in the menu, so the menu does not close
            // by itself and is hidden by hand before it is opened again.
            menu->actions().at(0)->trigger();
            menu->hide();
            QCOMPARE(server->text(), QStringLiteral("ff-proxy.example:3128"));
            // The chosen address has to reach the data of the dialog and not only the edit's text.
            QCOMPARE(dialog->GetData().proxy.proxy, QStringLiteral("ff-proxy.example:3128"));

            click(dialog, "btnImportProxy");
            QTRY_VERIFY(menu->isVisible());
            menu->actions().at(4)->trigger();
            menu->hide();
            // The last entry stands for no proxy here, so choosing it empties the edit and does
            // not write its caption there.
            QCOMPARE(server->text(), QString());
            dialog->close();
        }));
    }

    void supportMail_data()
    {
        QTest::addColumn<QString>("menuId");
        QTest::addColumn<QString>("idLine");
        QTest::newRow("no menu identifier")
            << QString() << QStringLiteral("ID = {6F1A4C2E-0B7D-4E4B-9C51-3A2D8E7F9B10}");
        // With a menu identifier the line holds both identifiers, joined by " : "; without one the
        // separator is left out too.
        QTest::newRow("menu identifier") << QStringLiteral(
            "refused") << QStringLiteral("ID = {6F1A4C2E-0B7D-4E4B-9C51-3A2D8E7F9B10} : refused");
    }

    // The support mail link opens a mail with the subject and a body naming the error, the time, the
    // program, the dialog, the identifiers and every locator. Every field is encoded whole, so an
    // error text cannot add a recipient, a header or a field.
    void supportMail()
    {
        QFETCH(QString, menuId);
        QFETCH(QString, idLine);
        // Holds the characters that could break a mail link: delimiters of the query, a real line
        // break, one that is already percent-encoded and a fragment mark. The encoded one has to
        // arrive as the literal text "%0D%0A", so the percent sign itself must be encoded.
        const QString message = QStringLiteral("Отказ & cc=evil@example.com?bcc=x\r\nBcc: y %0D%0ACc: z #");
        m_fixture->prependReply(
            QJsonDocument(QJsonObject { { QStringLiteral("return"), false },
                              { QStringLiteral("out"), QJsonObject { { QStringLiteral("Msg"), message } } } })
                .toJson()
                .constData());
        // Stands in for the desktop: the request is recorded and reported as handled, so no mail
        // program is started.
        platform::Desktop::setHook([this](const platform::DesktopRequest& request) {
            m_opened.append(request);
            return true;
        });
        const QString dead = ConnectionDialogFixture::deadUrl();
        // The first address does not answer and the second is empty, so the refusal comes from the
        // third. In the mail the empty entry is skipped and not counted: the live locator is
        // URL[1], not URL[2].
        auto loader = m_fixture->loader({ dead, QString(), m_fixture->locatorUrl() });
        loader->setMenuID(menuId);

        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            clickLink(child<TRichEditURL>(dialog, "redtTips"), kMail);
            QTRY_COMPARE(m_opened.size(), 1);
            dialog->close();
        }));
        QCOMPARE(m_opened.first().kind, platform::DesktopRequest::Kind::OpenUrl);
        // The request names the link in its readable form (blanks decoded, delimiters still encoded).
        const QUrl url(m_opened.first().target);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("support@exchange.local"));
        const QUrlQuery query(url);
        // The query is split at its delimiters first and decoded afterwards. Exactly two items
        // therefore prove that "&" and "=" from the error text were encoded; otherwise "cc" would
        // show up as an item of its own.
        const auto items = query.queryItems(QUrl::FullyDecoded);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0), qMakePair(QStringLiteral("subject"), QStringLiteral("PathLoader Error")));
        QCOMPARE(items.at(1).first, QStringLiteral("Body"));
        QStringList lines = items.at(1).second.split(QStringLiteral("\r\n"));
        // The body ends with a line break, so splitting leaves an empty last element, which is
        // removed before the comparison.
        QCOMPARE(lines.takeLast(), QString());
        const QString time = lines.at(2).section(u'\n', 0, 0);
        const QStringList expected { QStringLiteral("Error message: Отказ & cc=evil@example.com?bcc=x"),
            QStringLiteral("Bcc: y %0D%0ACc: z #"), time,
            QStringLiteral("Application = tst_pathloaderconnection"), QStringLiteral("Title = Кварис "),
            idLine, QStringLiteral("URL[0] = ") + dead,
            QStringLiteral("URL[1] = ") + m_fixture->locatorUrl() };
        QCOMPARE(lines, expected);
        QVERIFY(QRegularExpression(QStringLiteral("^Time = \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(time)
                    .hasMatch());
    }

    // The locator link of the advice opens the locator's address in the browser.
    void locatorLink()
    {
        // This status is chosen because its advice contains the locator's address. It stands there
        // twice, and clickLink takes the first.
        m_fixture->prependReply(R"({"fault": {"kind": "http", "status": 502}})");
        platform::Desktop::setHook([this](const platform::DesktopRequest& request) {
            m_opened.append(request);
            return true;
        });
        auto loader = m_fixture->loader();
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            waitForError(dialog);
            clickLink(child<TRichEditURL>(dialog, "redtTips"), m_fixture->locatorUrl());
            QTRY_COMPARE(m_opened.size(), 1);
            dialog->close();
        }));
        QCOMPARE(m_opened.first().target, m_fixture->locatorUrl());
    }

    // Changing mode keeps the dialog centred on its old centre, inside the work area.
    void geometryKeepsCentre()
    {
        // Not limited to one call, since the test needs the error mode twice, once near the top of
        // the screen and once near the bottom.
        m_fixture->prependReply(R"({"fault": {"kind": "http", "status": 404}})");
        auto loader = m_fixture->loader();
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            const QRect area = dialog->screen()->availableGeometry();
            // The move has to be done while the dialog is still in its connecting mode, since the
            // position before the growth is the starting point of the calculation.
            dialog->move(dialog->x(), area.top() + 200);
            QTRY_COMPARE(dialog->frameGeometry().top(), area.top() + 200);
            const QRect before = dialog->frameGeometry();
            waitForError(dialog);
            // Half of the growth goes upwards. With tips and proxy group it is 228 + 127 = 355,
            // half of that is 177 in integer division, and the top moves from 200 to 23 below the
            // edge of the work area, unless the screen is too low for that.
            const int grown = dialog->height() - kConnectingHeight;
            int top = before.top() - grown / 2;
            top = std::max(top, area.top());
            // QRect::bottom() is the last row inside the rectangle, so the first row outside is
            // bottom() + 1. If the grown frame passes it, the top is moved up until the frame just
            // fits.
            if (top + before.height() + grown > area.bottom() + 1)
                top = area.bottom() + 1 - before.height() - grown;
            QTRY_COMPARE(dialog->frameGeometry().top(), top);

            // Near the bottom, the grown dialog is held inside the work area.
            click(dialog, "btnTryAgain");
            QCOMPARE(dialog->height(), kConnectingHeight);
            dialog->move(dialog->x(), area.bottom() - dialog->frameGeometry().height());
            QTRY_COMPARE(dialog->frameGeometry().bottom(), area.bottom());
            waitForError(dialog);
            // Growing evenly about the centre would carry the lower edge about 177 rows out of the
            // work area, so here the growth has to go upwards.
            QTRY_COMPARE(dialog->frameGeometry().bottom(), area.bottom());
            dialog->close();
        }));
    }

    // The group box's hint shows only over the word "прокси" of its caption.
    void proxyHint()
    {
        auto loader = m_fixture->loader();
        loader->setConnectionDelay(3);
        QVERIFY(!m_fixture->execute(*loader, [&](TfmPathLoaderConnection* dialog) {
            // The proxy group is hidden while connecting, so the dialog is aborted first. The
            // delay of 3 seconds leaves time to do that before an attempt starts.
            click(dialog, "btnAbort");
            auto* box = child<QGroupBox>(dialog, "gbProxy");
            QVERIFY(box->toolTip().startsWith(QStringLiteral("Прокси – промежуточный компьютер")));
            const QRect word = dialog->gbProxyHintArea();
            // An empty area would make the points derived from it meaningless.
            QVERIFY(word.width() > 0);
            // The help event is sent directly and handled before sendEvent returns, so no hovering
            // is needed and the tip can be read at once. An empty result means that no tip is
            // shown.
            const auto hintAt = [box](const QPoint& at) {
                QHelpEvent help(QEvent::ToolTip, at, box->mapToGlobal(at));
                QCoreApplication::sendEvent(box, &help);
                return QToolTip::isVisible() ? QToolTip::text() : QString();
            };
            QCOMPARE(hintAt(word.center()), box->toolTip());
            QToolTip::hideText();
            // A tip does not vanish the moment it is told to hide. Without this wait the next
            // probe could read the old text and take it for a new hint.
            QTRY_VERIFY(!QToolTip::isVisible());
            // Two probes outside the word: to the right of it at the same height, and below the
            // caption in the same column, so both directions are bounded.
            QCOMPARE(hintAt(QPoint(word.right() + 40, word.center().y())), QString());
            QCOMPARE(hintAt(QPoint(word.center().x(), 60)), QString());
            dialog->close();
        }));
        // The tip is a window of its own and may outlive the dialog briefly, so it has to be gone
        // before cleanup looks for windows left open.
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the generated moc code
// is included at the end, where the class is already complete.
HV_TEST_MAIN(TestPathLoaderConnection)
#include "tst_pathloaderconnection.moc"
