#pragma once

// "Сохранить" pressed while an editor is still open, in the two ways a person presses it: a click,
// which takes the focus from the editor first, and a press that leaves the focus where it is (a
// shortcut, an accessibility press).
#include <QAbstractButton>
#include <QTest>

namespace testsupport {

// The rows of a test run once for each way: the column "focusLeaves".
inline void addSavePressRows()
{
    QTest::addColumn<bool>("focusLeaves");
    QTest::newRow("a click") << true;
    QTest::newRow("a press leaving the focus") << false;
}

inline void pressSave(QAbstractButton* button, bool focusLeaves)
{
    QVERIFY(button);
    if (focusLeaves)
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();
}

} // namespace testsupport
