// A date box that may be empty, typed into as a user types.
#include "bidloader/entryform/frames/OptionalDateEdit.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Types into a shown box with simulated keys, or clicks its clear button, and compares the text
// the box then gives. The typing test is driven by a table of the text before, the keys and the
// text after; the other test follows the clear button as the box is filled and emptied.
class TestOptionalDateEdit : public QObject {
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty box, a whole date") << QString() << "10.01.2027"
                                                 << "10.01.2027";
        // Two digits fill the day and two the month, so the entry moves on without dots: 10, 01,
        // 2027.
        QTest::newRow("empty box, digits only") << QString() << "10012027"
                                                << "10.01.2027";
        // The typed dot ends a one-digit section, which is then padded with a zero.
        QTest::newRow("empty box, short sections") << QString() << "1.2.2027"
                                                   << "01.02.2027";
        QTest::newRow("a date, typed over") << "25.12.2026"
                                            << "03.02.2027"
                                            << "03.02.2027";
        // The character 0x7f is a mark for typing(), which presses Delete on the selected text
        // instead of typing it.
        QTest::newRow("a date, deleted") << "25.12.2026"
                                         << "\x7f"
                                         << "";
    }

    void typing()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        OptionalDateEdit box;
        box.setDateText(before);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.setFocus();
        // Typing starts at the day, whichever section the focus would have selected.
        box.setSelectedSection(QDateTimeEdit::DaySection);
        if (typed == QLatin1String("\x7f")) {
            box.selectAll();
            QTest::keyClick(&box, Qt::Key_Delete);
        } else {
            QTest::keyClicks(&box, typed);
        }
        // Leaves the box as a user would, so the entry is finished before it is read.
        QTest::keyClick(&box, Qt::Key_Tab);
        QCOMPARE(box.dateText(), after);
    }

    // The clear button, shown while the box holds a date, empties it with a click.
    void clearButtonEmptiesTheBox()
    {
        OptionalDateEdit box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QToolButton* clear = nullptr;
        for (QToolButton* button : box.findChildren<QToolButton*>()) {
            // A tool button may have no default action, so that is tested before its name is read.
            if (button->defaultAction() && button->defaultAction()->objectName() == u"clearDate")
                clear = button;
        }
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        box.setDateText(QStringLiteral("25.12.2026"));
        QTRY_VERIFY(clear->isVisible());
        QCOMPARE(clear->defaultAction()->toolTip(), QStringLiteral("Сброс"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(box.isEmpty());
        QCOMPARE(box.dateText(), QString());
        QTRY_VERIFY(!clear->isVisible());
    }
};

HV_TEST_MAIN(TestOptionalDateEdit)
#include "tst_optionaldateedit.moc"
