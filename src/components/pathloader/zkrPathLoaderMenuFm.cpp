#include "components/pathloader/zkrPathLoaderMenuFm.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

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
    setFixedSize(330, 141);
    gbChoice->setGeometry(16, 16, 298, 109);
    btnDummy1->setGeometry(16, 24, 265, 25);
    btnDummy2->setGeometry(16, 64, 265, 25);
    btnDummy1->hide();
    btnDummy2->hide();
}

void TfmPathLoaderMenu::AddChoices(const QStringList& lines)
{
    const int step = btnDummy2->y() - btnDummy1->y();
    for (int i = 0; i < lines.size(); ++i) {
        auto* button = new QPushButton(lines.at(i), gbChoice);
        button->setGeometry(
            btnDummy1->x(), btnDummy1->y() + i * step, btnDummy1->width(), btnDummy1->height());
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { ButtonClick(i); });
    }
    // The group box keeps its margins to the form; the form grows by one step per line past two.
    const int extra = step * (int(lines.size()) - 2);
    setFixedSize(width(), height() + extra);
    gbChoice->resize(gbChoice->width(), gbChoice->height() + extra);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move((area.left() + area.right() - width()) / 2, (area.top() + area.bottom() - height()) / 2);
    }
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
    return menu.exec() == QDialog::Accepted ? menu.FChoice : -1;
}

} // namespace pathloader
