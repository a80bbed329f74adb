/*
 * Lets the user pick a goods group from a list fetched through the loader service and keeps the
 * code and name in the session state in line with the shown text. Opening the list saves the shown
 * name, fetches the name and code pairs into saArray, refills both combos and puts the name back.
 * A change of the shown text reaches followGoodsGroupChoice through the line edit, and findItem
 * looks up its code in saArray. After closeUp, takeChoice settles the name, fills the panel and
 * gives the code. chooseCode and showGroupOf start from a code instead.
 */
#include "bidloader/mainwindow/GoodsGroupChoice.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "bidloader/look/DropDownCombo.h"
#include "bidloader/mainwindow/CommandGuard.h"
#include "bidloader/mainwindow/PlainLabel.h"
#include "bidloader/session/SessionState.h"
#include "platform/Error.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

GoodsGroupChoice::GoodsGroupChoice(SessionState& session, Tdata_Mod& data, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_data(data)
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Товарная группа"), this));
    cbGoodsGroup = new DropDownCombo(this);
    // The shown name may outlive the list it came from (another session's goods groups), so the
    // combo keeps its own text; the user still only picks from the list.
    cbGoodsGroup->setEditable(true);
    cbGoodsGroup->lineEdit()->setReadOnly(true);
    cbGoodsGroup->setInsertPolicy(QComboBox::NoInsert);
    cbGoodsGroup->setObjectName(QStringLiteral("cbGoodsGroup"));
    cbGoodsGroup->setMinimumWidth(300);
    top->addWidget(cbGoodsGroup);
    // A hidden list parallel to cbGoodsGroup: the code in a row belongs to the name in the same
    // row there. chooseCode relies on this to turn a code into a row, so both must be filled and
    // cleared together.
    cbGoodsGroupStatCode = new QComboBox(this);
    cbGoodsGroupStatCode->setObjectName(QStringLiteral("cbGoodsGroupStatCode"));
    cbGoodsGroupStatCode->hide();
    top->addWidget(cbGoodsGroupStatCode);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("Количество заявок:"), this));
    lblBidsCounter = plainLabel("lblBidsCounter", this);
    top->addWidget(lblBidsCounter);
    top->addStretch(1);

    my_bid_Panel = plainLabel("my_bid_Panel", this);
    my_bid_Panel->setFrameShape(QFrame::StyledPanel);
    my_bid_Panel->setAlignment(Qt::AlignCenter);
    my_bid_Panel->setMinimumHeight(24);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(my_bid_Panel);

    connect(cbGoodsGroup, &DropDownCombo::initPopup, this,
        [this] { runGuarded([this] { cbGoodsGroupPropertiesInitPopup(); }); });
    connect(cbGoodsGroup, &DropDownCombo::closeUp, this, &GoodsGroupChoice::closeUp);
    // The forms read the chosen goods group from the session state: it follows every change of the
    // shown name.
    connect(cbGoodsGroup->lineEdit(), &QLineEdit::textChanged, this, [this] { followGoodsGroupChoice(); });
}

QString GoodsGroupChoice::chosenName() const
{
    return cbGoodsGroup->currentText();
}

QString GoodsGroupChoice::findItem() const
{
    const QString name = cbGoodsGroup->currentText();
    for (int i = 0; i + 1 < saArray.size(); ++i) {
        if (saArray.at(i) == name)
            return saArray.at(i + 1);
    }
    return QStringLiteral("-1");
}

void GoodsGroupChoice::followGoodsGroupChoice()
{
    bool ok = false;
    const int code = findItem().toInt(&ok);
    // An unmatched name arrives as "-1" from findItem and a code that is not a number fails toInt;
    // both end as -1. With the pair "A", "12" loaded, showing "A" stores 12.
    m_session.goodsGroupCode = ok ? code : -1;
    m_session.goodsGroupName = cbGoodsGroup->currentText();
}

void GoodsGroupChoice::cbGoodsGroupPropertiesInitPopup()
{
    cbGoodsGroup->setReadOnly(false);
    // Must be saved before FillGoodsGroups, which clears the combo and takes the name to restore
    // from here.
    sNameStatGroup = cbGoodsGroup->currentText();
    LoadGoodsGroupPairs();
    FillGoodsGroups();
}

void GoodsGroupChoice::LoadGoodsGroupPairs()
{
    int iRezult = 0;
    saArray = m_data.loader().GetNsiData1(
        0, m_session.id_type_market, m_session.id_session, QStringLiteral("70"), iRezult);
}

void GoodsGroupChoice::FillGoodsGroups()
{
    // The blockers silence the two combos only. The line edit is an object of its own and still
    // emits textChanged, so followGoodsGroupChoice also runs during the refill.
    const QSignalBlocker names(cbGoodsGroup);
    const QSignalBlocker codes(cbGoodsGroupStatCode);
    cbGoodsGroup->clear();
    cbGoodsGroupStatCode->clear();
    for (int i = 0; i + 1 < saArray.size(); i += 2) {
        cbGoodsGroup->addItem(saArray.at(i));
        cbGoodsGroupStatCode->addItem(saArray.at(i + 1));
    }
    // The name shown before the list was opened stays shown, offered in the new list or not.
    cbGoodsGroup->setCurrentIndex(cbGoodsGroup->findText(sNameStatGroup));
    // When the new list lacks the name, findText gives -1 and setCurrentIndex(-1) empties the
    // text; this call puts it back.
    cbGoodsGroup->setEditText(sNameStatGroup);
    // textChanged tells only of a changed text, so this call brings the session state in line with
    // the new pairs even when the text stayed the same.
    followGoodsGroupChoice();
}

int GoodsGroupChoice::takeChoice()
{
    if (cbGoodsGroup->currentText().isEmpty() && !sNameStatGroup.isEmpty())
        cbGoodsGroup->setEditText(sNameStatGroup);
    my_bid_Panel->setText(cbGoodsGroup->currentText());
    bool isNumber = false;
    const int code = findItem().toInt(&isNumber);
    // An unmatched name does not throw: "-1" is a number, so -1 is returned. Only a listed code
    // that is not an integer gets here, and by then the panel already shows the name.
    if (!isNumber)
        throw platform::UserError(
            QStringLiteral("Код товарной группы '%1' не является целым числом").arg(findItem()));
    return code;
}

void GoodsGroupChoice::holdChoice(bool held)
{
    cbGoodsGroup->setReadOnly(held);
}

void GoodsGroupChoice::chooseCode(const QString& code)
{
    LoadGoodsGroupPairs();
    FillGoodsGroups();
    // A code missing from the list gives -1, which leaves both combos without a choice and the
    // panel empty.
    const int item = cbGoodsGroupStatCode->findText(code);
    {
        const QSignalBlocker names(cbGoodsGroup);
        const QSignalBlocker codes(cbGoodsGroupStatCode);
        cbGoodsGroup->setCurrentIndex(item);
        cbGoodsGroupStatCode->setCurrentIndex(item);
    }
    my_bid_Panel->setText(cbGoodsGroup->currentText());
}

void GoodsGroupChoice::showGroupOf(int code)
{
    // Used when the code is not among the pairs loaded last; the list is not fetched again here.
    QString name = sNameStatGroup;
    for (int i = 0; i + 1 < saArray.size(); i += 2) {
        if (saArray.at(i + 1) == QString::number(code)) {
            name = saArray.at(i);
            break;
        }
    }
    const QSignalBlocker names(cbGoodsGroup);
    const QSignalBlocker codes(cbGoodsGroupStatCode);
    cbGoodsGroup->setCurrentIndex(cbGoodsGroup->findText(name));
    cbGoodsGroupStatCode->setCurrentIndex(cbGoodsGroup->currentIndex());
    // Keeps the name on show even when findText found no row for it and the index became -1.
    cbGoodsGroup->setEditText(name);
    my_bid_Panel->setText(name);
    // A nonzero code holds the choice on its group; 0 leaves it free to change.
    cbGoodsGroup->setReadOnly(code != 0);
}

void GoodsGroupChoice::showBidsCount(int count)
{
    lblBidsCounter->setText(QString::number(count));
}

void GoodsGroupChoice::clearPanel()
{
    my_bid_Panel->clear();
}
