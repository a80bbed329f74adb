#pragma once

// Driving the filters of a list as a user does: the drop-down of a filter cell, the condition rows
// of the filter dialogs, and the filter builder opened from a filter line.
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace filterdriving {

// Opens a drop-down and clicks its entry; returns the entries it offered.
inline QStringList pick(QComboBox* box, const QString& text)
{
    box->showPopup();
    QStringList entries;
    for (int i = 0; i < box->count(); ++i)
        entries << box->itemText(i);
    QAbstractItemView* list = box->view();
    const QModelIndex entry = list->model()->index(box->findText(text), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    return entries;
}

inline void choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Types into an editable drop-down as the input method puts text in.
inline void type(QComboBox* box, const QString& text)
{
    box->lineEdit()->selectAll();
    box->lineEdit()->insert(text);
}

// Fills a condition row of a filter dialog; an empty column leaves the column as it is.
inline void setCondition(QWidget* editor, const QString& column, const QString& op, const QString& value = {})
{
    if (!column.isEmpty())
        choose(testsupport::named<QComboBox>(*editor, "column"), column);
    choose(testsupport::named<QComboBox>(*editor, "operator"), op);
    type(testsupport::named<QComboBox>(*editor, "value"), value);
}

inline void click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(testsupport::named<QPushButton>(*dialog, button), Qt::LeftButton);
}

// The widget of a row of the builder's tree.
inline QWidget* rowOf(QDialog* builder, QTreeWidgetItem* item)
{
    return testsupport::named<QTreeWidget>(*builder, "filterTree")->itemWidget(item, 0);
}

// The current row of the builder's tree.
inline QTreeWidgetItem* currentRow(QDialog* builder)
{
    return testsupport::named<QTreeWidget>(*builder, "filterTree")->currentItem();
}

// Opens the filter builder with the filter line's "Настройка..." and runs `asUser` in it.
inline void inBuilder(QWidget& window, const char* customize, const std::function<void(QDialog*)>& asUser)
{
    auto driver = testsupport::ModalDialogDriver::of<QDialog>(QStringLiteral("filterBuilder"), asUser);
    QTest::mouseClick(testsupport::named<QPushButton>(window, customize), Qt::LeftButton);
    QVERIFY(driver.done());
}

// Adds a group of two conditions under the root: each condition is a column, an operator and a value.
inline void addGroupOfTwo(
    QDialog* builder, const QString& kind, const QStringList& first, const QStringList& second)
{
    auto* tree = testsupport::named<QTreeWidget>(*builder, "filterTree");
    tree->setCurrentItem(tree->topLevelItem(0));
    click(builder, "addGroupButton");
    choose(testsupport::named<QComboBox>(*rowOf(builder, currentRow(builder)), "groupKind"), kind);
    for (const QStringList& condition : { first, second }) {
        // The second goes into the group of the current condition.
        click(builder, "addConditionButton");
        setCondition(
            rowOf(builder, currentRow(builder)), condition.value(0), condition.value(1), condition.value(2));
    }
}

// Opens "(Выбор...)" of a filter cell and accepts one condition (an operator and a value), or two
// joined by "ИЛИ" when a second is given.
inline void customFilter(QComboBox* cell, const QStringList& first, const QStringList& second = {})
{
    auto driver
        = testsupport::ModalDialogDriver::of<QDialog>(QStringLiteral("customFilter"), [&](QDialog* dialog) {
              setCondition(
                  testsupport::named<QWidget>(*dialog, "firstCondition"), {}, first.value(0), first.value(1));
              if (!second.isEmpty()) {
                  QTest::mouseClick(testsupport::named<QWidget>(*dialog, "orButton"), Qt::LeftButton);
                  setCondition(testsupport::named<QWidget>(*dialog, "secondCondition"), {}, second.value(0),
                      second.value(1));
              }
              click(dialog, "okButton");
          });
    pick(cell, QStringLiteral("(Выбор...)"));
    QVERIFY(driver.done());
}

} // namespace filterdriving
