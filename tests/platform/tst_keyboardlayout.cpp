// The program's keyboard layout: names of eight hexadecimal digits; anything else is refused.
#include "platform/KeyboardLayout.h"
#include "support/TestMain.h"

using platform::KeyboardLayout;

class TestKeyboardLayout : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(KeyboardLayout::activate(KeyboardLayout::defaultName())); }

    void activate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("activeAfter");

        QTest::newRow("Russian") << "00000419" << true << "00000419";
        QTest::newRow("lower-case digits read as upper") << "0000040c" << true << "0000040C";
        QTest::newRow("empty") << "" << false << "00000409";
        QTest::newRow("too short") << "419" << false << "00000409";
        QTest::newRow("too long") << "000004190" << false << "00000409";
        QTest::newRow("not hexadecimal") << "0000041G" << false << "00000409";
        QTest::newRow("full-width digits") << QString::fromUtf8("０００００４１９") << false << "00000409";
    }

    void activate()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QFETCH(QString, activeAfter);
        QCOMPARE(KeyboardLayout::activate(name), accepted);
        QCOMPARE(KeyboardLayout::activeName(), activeAfter);
    }

    void startsWithDefaultAndKeepsLastActivated()
    {
        QCOMPARE(KeyboardLayout::activeName(), QStringLiteral("00000409"));
        QVERIFY(KeyboardLayout::activate(QStringLiteral("00000419")));
        QVERIFY(KeyboardLayout::activate(QStringLiteral("00000423")));
        QCOMPARE(KeyboardLayout::activeName(), QStringLiteral("00000423"));
    }
};

HV_TEST_MAIN(TestKeyboardLayout)
#include "tst_keyboardlayout.moc"
