/*
 * Checks the Russian wording given to failed exchanges, from the HTTP status and transport text up
 * to the code prefix and the WorkerFailure built from a SoapError. Each slot is paired with a
 * _data function: Qt Test fills the table first, then runs the slot once per row, and QFETCH picks
 * the columns by name. A column's name and type must therefore agree between addColumn, the
 * streamed values and QFETCH. The rows share no state, so their order does not matter.
 */
#include "components/common/HttpStatusText.h"
#include "components/common/WorkerFailure.h"
#include "soap/SoapError.h"

#include "support/TestMain.h"

using components::StatusWording;
using components::WorkerFailure;
using soap::SoapError;

// Lets the enum travel through a test table, whose cells are stored as QVariant. It has to stand
// at global scope and ahead of the first addColumn<StatusWording>, hence the fully qualified name.
Q_DECLARE_METATYPE(components::StatusWording)

class TestHttpStatusText : public QObject {
    Q_OBJECT
private slots:
    void statusTables_data();
    void statusTables();
    void transportPhrases_data();
    void transportPhrases();
    void statusCodePrefix_data();
    void statusCodePrefix();
    void soapFailures_data();
    void soapFailures();
};

// One row serves three wordings: service location and notices share the "common" column, while the
// version check has its own. The two columns differ for 400 and 502 and are equal in the other
// rows, so a table mixed up between wordings shows in those two rows.
void TestHttpStatusText::statusTables_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("common");
    QTest::addColumn<QString>("versionCheck");
    QTest::newRow("400") << 400 << "Плохой запрос"
                         << "Некорректный запрос";
    QTest::newRow("401") << 401 << "Не авторизован"
                         << "Не авторизован";
    QTest::newRow("403") << 403 << "Запрещено"
                         << "Запрещено";
    QTest::newRow("404") << 404 << "Ресурс не найден"
                         << "Ресурс не найден";
    QTest::newRow("407") << 407 << "Необходима авторизация прокси"
                         << "Необходима авторизация прокси";
    QTest::newRow("408") << 408 << "Время ожидания истекло"
                         << "Время ожидания истекло";
    QTest::newRow("500") << 500 << "Внутренняя ошибка сервера"
                         << "Внутренняя ошибка сервера";
    QTest::newRow("502") << 502 << "Плохой шлюз"
                         << "Некорректный шлюз";
    QTest::newRow("503") << 503 << "Сервис недоступен"
                         << "Сервис недоступен";
}

// A known status is worded by its table whatever the transport said, even when its message holds
// one of the known phrases.
void TestHttpStatusText::statusTables()
{
    QFETCH(int, status);
    QFETCH(QString, common);
    QFETCH(QString, versionCheck);
    // With status 0 this same text is replaced by the "no connection" phrase. Using it here makes
    // the test fail if phrases were ever searched before the status table.
    const QString message = QStringLiteral("A connection with the server could not be established");
    QCOMPARE(components::HTTPStatusText(status, message, StatusWording::ServiceLocation), common);
    QCOMPARE(components::HTTPStatusText(status, message, StatusWording::NoticesAndSignIn), common);
    QCOMPARE(components::HTTPStatusText(status, message, StatusWording::VersionCheck), versionCheck);
}

// Covers statuses without a table entry, where the message decides: a known phrase is replaced,
// other text is passed through unchanged.
void TestHttpStatusText::transportPhrases_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<StatusWording>("wording");
    QTest::addColumn<QString>("expected");

    const QString noConnection = QStringLiteral("Невозможно установить соединение с сервером");
    const QString wasReset = QStringLiteral("Соединение с сервером было сброшено");
    const struct {
        const char* name;
        StatusWording wording;
    } wordings[] = { { "location", StatusWording::ServiceLocation },
        { "notices", StatusWording::NoticesAndSignIn }, { "version", StatusWording::VersionCheck } };
    // Five rows for each of the three wordings, 15 in all. addRow formats the name printf-style,
    // which keeps the row names distinct; newRow takes the name as it is.
    for (const auto& w : wordings) {
        QTest::addRow("connect, as sent, %s", w.name)
            << 0 << "A connection with the server could not be established" << w.wording << noConnection;
        // The phrase is found anywhere in the text and without regard to case, and the whole
        // message is replaced: "error 12029:" and "(proxy)" do not survive.
        QTest::addRow("connect, lower case inside a longer text, %s", w.name)
            << 0 << "error 12029: a connection with the server could not be established (proxy)" << w.wording
            << noConnection;
        // A non-zero status that the table lacks does not stop the phrase search, so 600 ends up
        // with the same wording as 0.
        QTest::addRow("connect, capitals, status 600, %s", w.name)
            << 600 << "A CONNECTION WITH THE SERVER COULD NOT BE ESTABLISHED" << w.wording << noConnection;
        QTest::addRow("unknown status keeps the transport's text, %s", w.name)
            << 418 << "I'm a teapot" << w.wording << "I'm a teapot";
        QTest::addRow("no status keeps the transport's text, %s", w.name)
            << 0 << "The operation timed out" << w.wording << "The operation timed out";
    }
    // The reset phrase is recognised for service location alone. The two rows after this one hold
    // the other wordings to the untouched English text, so adding the phrase to a shared list
    // would break them.
    QTest::newRow("reset, service location")
        << 0 << "The Connection With The Server Was Reset" << StatusWording::ServiceLocation << wasReset;
    QTest::newRow("reset, notices keep the text")
        << 0 << "The connection with the server was reset" << StatusWording::NoticesAndSignIn
        << "The connection with the server was reset";
    QTest::newRow("reset, version check keeps the text")
        << 0 << "The connection with the server was reset" << StatusWording::VersionCheck
        << "The connection with the server was reset";
    // An empty message stays empty; no general error text is put in its place.
    QTest::newRow("empty message") << 0 << "" << StatusWording::ServiceLocation << "";
}

void TestHttpStatusText::transportPhrases()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(StatusWording, wording);
    QFETCH(QString, expected);
    QCOMPARE(components::HTTPStatusText(status, message, wording), expected);
}

// A code of 404 is put before the text in brackets with one blank after it, while 0 and -1 leave
// the text bare. A check for "not zero" would wrongly print (-1).
void TestHttpStatusText::statusCodePrefix_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("HTTP status") << 404 << "(404) Ресурс не найден";
    QTest::newRow("service answered False") << -1 << "Ресурс не найден";
    QTest::newRow("no status") << 0 << "Ресурс не найден";
}

void TestHttpStatusText::statusCodePrefix()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(components::withStatusCode({ QStringLiteral("Ресурс не найден"), code }), expected);
}

// The kind is stored as int, which QVariant knows already, so SoapError::Kind needs no metatype
// declaration; soapFailures() casts it back.
void TestHttpStatusText::soapFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expectedMessage");
    QTest::addColumn<int>("expectedCode");
    using K = SoapError::Kind;
    QTest::newRow("HTTP status") << int(K::Http) << 502 << "Bad Gateway"
                                 << "Плохой шлюз" << 502;
    // The text falls back to the transport's own, yet the code is still 418: the code does not
    // depend on the status being in the table.
    QTest::newRow("HTTP status not in the table") << int(K::Http) << 418 << "I'm a teapot"
                                                  << "I'm a teapot" << 418;
    // Takes the phrase from the SOAP layer's constant instead of repeating it. If that constant
    // changes and the phrase HTTPStatusText looks for does not, this row and the next one fail.
    QTest::newRow("no connection") << int(K::Connect) << 0 << soap::transportText::connect
                                   << "Невозможно установить соединение с сервером" << 0;
    QTest::newRow("reset") << int(K::Reset) << 0 << soap::transportText::reset
                           << "Соединение с сервером было сброшено" << 0;
    // Wording by status would give the 500 text and code 500 here. The fault's own text must win,
    // and the code must be 0 although the error carries a status.
    QTest::newRow("fault keeps its text though sent with 500") << int(K::Fault) << 500 << "Access violation"
                                                               << "Access violation" << 0;
    QTest::newRow("unreadable answer") << int(K::Response) << 0 << "Not an envelope"
                                       << "Not an envelope" << 0;
}

// Service location's wording of what the SOAP layer raises: only a failed HTTP exchange is worded
// by status, and only it carries a code.
void TestHttpStatusText::soapFailures()
{
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, expectedMessage);
    QFETCH(int, expectedCode);
    // The constructor takes the message before the status, while the table columns have the status
    // first.
    const WorkerFailure failure = components::soapFailure(
        SoapError(SoapError::Kind(kind), message, status), StatusWording::ServiceLocation);
    QCOMPARE(failure.message, expectedMessage);
    QCOMPARE(failure.code, expectedCode);
}

HV_TEST_MAIN(TestHttpStatusText)
#include "tst_httpstatustext.moc"
