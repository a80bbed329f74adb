/*
 * Shows a modal list of buttons and returns the index of the one pressed. AddChoices() must run
 * before exec(): it makes the buttons, fits the form to their number and centres it, and each
 * click stores its index and accepts the dialog.
 */
#include "components/pathloader/zkrPathLoaderMenuFm.h"

#include "components/common/TaskbarButton.h"
#include "components/pathloader/WorkArea.h"

#include <QGroupBox>
#include <QPushButton>

namespace pathloader {

TfmPathLoaderMenu::TfmPathLoaderMenu(QWidget* parent)
    : QDialog(parent)
    , gbChoice(new QGroupBox(QStringLiteral("Выберите подключение:"), this))
    , btnDummy1(new QPushButton(QStringLiteral("Место для кнопки 1"), gbChoice))
    , btnDummy2(new QPushButton(QStringLiteral("Место для кнопки 2"), gbChoice))
{
    setObjectName(QStringLiteral("fmPathLoaderMenu"));
    gbChoice->setObjectName(QStringLiteral("gbChoice"));
    btnDummy1->setObjectName(QStringLiteral("btnDummy1"));
    btnDummy2->setObjectName(QStringLiteral("btnDummy2"));
    btnDummy2->setProperty("Tag", 1);
    setFixedSize(330, 141);
    gbChoice->setGeometry(16, 16, 298, 109);
    btnDummy1->setGeometry(16, 24, 265, 25);
    btnDummy2->setGeometry(16, 64, 265, 25);
    btnDummy1->hide();
    btnDummy2->hide();
}

void TfmPathLoaderMenu::AddChoices(const QStringList& lines)
{
    // The hidden templates set the spacing: 64 - 24 = 40 pixels, so the third button lands at 24 +
    // 2 * 40 = 104.
    const int step = btnDummy2->y() - btnDummy1->y();
    for (int i = 0; i < lines.size(); ++i) {
        auto* button = new QPushButton(lines.at(i), gbChoice);
        button->setGeometry(
            btnDummy1->x(), btnDummy1->y() + i * step, btnDummy1->width(), btnDummy1->height());
        button->setProperty("Tag", i);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { ButtonClick(i); });
    }
    setProperty("Tag", int(lines.size()));
    // The group box is anchored on all sides: it grows with the form.
    const int extra = step * (int(lines.size()) - 2);
    setFixedSize(width(), height() + extra);
    gbChoice->resize(gbChoice->width(), gbChoice->height() + extra);
    const QRect area = GetWorkArea(this);
    const int right = area.left() + area.width();
    const int bottom = area.top() + area.height();
    move((area.left() + right - width()) / 2, (area.top() + bottom - height()) / 2);
}

void TfmPathLoaderMenu::ButtonClick(int tag)
{
    FChoice = tag;
    accept();
}

int ShowConnectionMenu(const QString& caption, const QStringList& lines)
{
    TfmPathLoaderMenu menu;
    menu.setWindowTitle(caption);
    menu.AddChoices(lines);
    components::giveTaskbarButtonWhenAlone(&menu);
    // The exec() result decides, since choice() is 0 both before a choice and for the first line.
    return menu.exec() == QDialog::Accepted ? menu.choice() : -1;
}

} // namespace pathloader
