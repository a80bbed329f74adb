/*
 * Pins the wording that IdCardStatusText gives for identity-card status codes. One data-driven
 * test compares chosen codes with literal texts, including codes that must get the generic wording
 * with their number in it. A second test scans a wide span of integers, sorts them by whether they
 * get that generic wording, and checks the resulting set and the sharing of texts. The two
 * complement each other: the table catches a wrong text, the scan catches a code that gained or
 * lost one.
 */
#include "components/idcard/IdCardStatusText.h"
#include "support/TestMain.h"

#include <QSet>

using idcard::IdCardStatusText;

namespace {

// Tells a specific text from the generic one by its opening words, so the scan below depends on
// that prefix: a specific text that began the same way would count as missing.
bool hasOwnText(int status)
{
    return !IdCardStatusText(status).startsWith(QStringLiteral("Неизвестная ошибка"));
}

} // namespace

class TestIdCardStatusText : public QObject {
    Q_OBJECT

private slots:
    void namedStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        const auto row = [](int status, const char* text) {
            // The code doubles as the row name, so a failure names the status and each code can be
            // listed once without ambiguity.
            QTest::addRow("%d", status) << status << QString::fromUtf8(text);
        };
        row(1, "Нет карты");
        row(100, "Не удалось инициализировать TLS-соединение");
        row(201, "Ошибка получения структуры EVP_MD");
        row(208, "Не удалось собрать сведения о cms-структуре");
        row(939, "Не удалось собрать сведения о cms-структуре");
        row(212,
            "Не удалось установить значение по умолчанию для соответствующих значений, используемых при "
            "проверке цепочки СОК");
        row(213,
            "Не удалось установить значение по умолчанию для соответствующих значений, используемых при "
            "проверке цепочки СОК");
        row(802, "Пароль заблокирован навсегда");
        row(804, "Отменен ввод пароля");
        row(805, "Пароль заблокирован");
        row(806, "Отменен выбор СОК");
        row(902, "Не удалось проверить ЭЦП");
        row(906, "Не удалось проверить ЭЦП");
        // The space before "с" is a no-break space; an ordinary one in the answer would fail the
        // comparison.
        row(903, "ЭЦП вычислена позже, чем 300\u00a0с");
        row(908, "Не удалось прочитать данные с идентификационной карты (КТА)");
        row(909, "Не удалось прочитать данные с идентификационной карты (КТА)");
        row(917, "Не удалось прочитать данные с идентификационной карты (КТА)");
        row(916, "Не удалось инициализировать engine");
        row(937, "Не удалось инициализировать engine");
        row(918, "Отменено подтверждение списка запрашиваемых разрешений");
        row(919, "Не удалось загрузить CRL");
        row(926, "Не удалось загрузить CRL");
        row(928, "Не удалось загрузить открытый ключ");
        row(929, "Не удалось загрузить открытый ключ");
        row(931, "Некорректный пароль");
        row(934, "Не удалось выработать ЭЦП");
        row(940, "Не удалось найти роль в СОК");
        row(943, "Не удалось найти роль в СОК");
        row(951, "Не удалось получить список подключенных универсальных считывателей КТА СУ-1");
        row(952, "Не удалось найти подключенный универсальный считыватель КТА СУ-1");
        row(953, "Идентификационная карта (КТА) не подключена");
        row(25538, "Неверный PIN 1");
        row(-1, "Неверный PIN 2");
        // Statuses without a text of their own, next to the ranges that have one.
        row(5, "Неизвестная ошибка, код 5");
        // The sign must survive in the generic text, although the neighbouring -1 has a wording of
        // its own.
        row(-99, "Неизвестная ошибка, код -99");
        row(0, "Неизвестная ошибка, код 0");
        row(200, "Неизвестная ошибка, код 200");
        row(220, "Неизвестная ошибка, код 220");
        row(800, "Неизвестная ошибка, код 800");
        row(810, "Неизвестная ошибка, код 810");
        row(899, "Неизвестная ошибка, код 899");
        row(964, "Неизвестная ошибка, код 964");
        row(36864, "Неизвестная ошибка, код 36864");
    }

    void namedStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QCOMPARE(IdCardStatusText(status), text);
    }

    // Exactly the reader's 96 statuses have a text, and only the statuses that share a failing step
    // share a text.
    void everyStatusOfTheReaderHasItsText()
    {
        // Adds up to 4 single codes + 19 (201 to 219) + 9 (801 to 809) + 64 (900 to 963) = 96.
        QList<int> expected { 1, 100, 25538, -1 };
        for (int status = 201; status <= 219; ++status)
            expected.append(status);
        for (int status = 801; status <= 809; ++status)
            expected.append(status);
        for (int status = 900; status <= 963; ++status)
            expected.append(status);
        QCOMPARE(expected.size(), 96);

        QList<int> withText;
        // The span reaches well past the lowest and highest expected codes, -1 and 25538, so a
        // stray text outside the known ranges is found too.
        for (int status = -1000; status <= 70000; ++status) {
            if (hasOwnText(status))
                withText.append(status);
        }
        // The scan collects codes in ascending order, while the expected list starts with 1, 100,
        // 25538, -1; list comparison is by position.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(withText, expected);

        const QList<QList<int>> sharing { { 212, 213 }, { 208, 939 }, { 902, 906 }, { 908, 909, 917 },
            { 916, 937 }, { 919, 920, 921, 922, 923, 924, 925, 926 }, { 928, 929 }, { 940, 941, 942, 943 } };
        int shared = 0;
        QSet<QString> texts;
        for (const QList<int>& group : sharing) {
            for (int status : group)
                QCOMPARE(IdCardStatusText(status), IdCardStatusText(group.first()));
            shared += int(group.size());
            texts.insert(IdCardStatusText(group.first()));
        }
        for (int status : std::as_const(expected)) {
            const bool inGroup = std::any_of(sharing.begin(), sharing.end(),
                [status](const QList<int>& group) { return group.contains(status); });
            if (!inGroup) {
                // Group texts are already in the set, so a lone status fails here if it repeats a
                // group's text or that of an earlier lone status.
                QVERIFY2(!texts.contains(IdCardStatusText(status)), qPrintable(QString::number(status)));
                texts.insert(IdCardStatusText(status));
            }
        }
        // The groups hold 25 statuses in 8 groups, so 96 - 25 + 8 = 79 distinct texts are
        // expected. Two groups with the same text would pass the loops above but leave 78 here.
        QCOMPARE(texts.size(), 96 - shared + int(sharing.size()));
    }
};

HV_TEST_MAIN(TestIdCardStatusText)
#include "tst_idcardstatustext.moc"
