#pragma once

// Driving a drop-down frame of the bid table as a user does: opening a cell's popup, choosing from
// the frame's lists, picking dates and pressing its buttons.
#include "UniFormFixture.h"

#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/frames/OptionalDateEdit.h"
#include "support/NamedChild.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace framedriving {

// The popup editor open on `cell`; nullptr when none is.
inline FramePopupEditor* editorOn(const UniFormExchange& x, const QModelIndex& cell)
{
    return qobject_cast<FramePopupEditor*>(x.rows()->indexWidget(cell));
}

// Opens the cell as a double click does and waits for its frame; nullptr when none drops down.
inline FramePopupEditor* openPopup(const UniFormExchange& x, const QModelIndex& cell)
{
    auto* editor = qobject_cast<FramePopupEditor*>(x.openEditor(cell));
    if (!editor || !QTest::qWaitFor([editor] { return editor->popup()->isVisible(); }))
        return nullptr;
    return editor;
}

inline bool isOpen(const UniFormExchange& x, const QModelIndex& cell)
{
    FramePopupEditor* editor = editorOn(x, cell);
    return editor && editor->popup()->isVisible();
}

// Opens the list and clicks the option of that text.
inline void choose(QComboBox* combo, const QString& text)
{
    QVERIFY(combo);
    QVERIFY2(combo->isEnabled(), qPrintable(combo->objectName()));
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    const int item = combo->findText(text);
    QVERIFY2(item >= 0, qPrintable(text));
    const QRect rect = combo->view()->visualRect(combo->model()->index(item, 0));
    QTest::mouseClick(combo->view()->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), text);
}

// A date as the calendar gives it.
inline void pickDate(OptionalDateEdit* date, const QString& text)
{
    QVERIFY(date);
    QVERIFY2(date->isEnabled(), qPrintable(date->objectName()));
    date->setDate(QDate::fromString(text, QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(date->dateText(), text);
}

inline void press(QPushButton* button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace framedriving
