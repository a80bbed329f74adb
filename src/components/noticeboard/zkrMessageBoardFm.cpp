#include "components/noticeboard/zkrMessageBoardFm.h"

#include "components/common/CentredOnScreen.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

namespace noticeboard {
namespace {

// The designed client area and where the memo and the button sit in it.
constexpr QSize designSize { 480, 360 };
constexpr QRect memoRect { 6, 6, 468, 313 };
constexpr QRect closeRect { 203, 327, 75, 25 };

} // namespace

TfmMessageBoard::TfmMessageBoard(QWidget* parent)
    : QDialog(parent)
    , memNotices(new QPlainTextEdit(this))
    , btnClose(new QPushButton(QStringLiteral("Закрыть"), this))
{
    setObjectName(QStringLiteral("fmMessageBoard"));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    memNotices->setObjectName(QStringLiteral("memNotices"));
    memNotices->setReadOnly(true);
    memNotices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memNotices->setFocusPolicy(Qt::ClickFocus); // skipped by the Tab key
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    memNotices->setFont(font);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    // Esc closes the dialog as the cancel button would.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(designSize);
    placeControls();
    components::centreOnScreen(this);
}

void TfmMessageBoard::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeControls();
}

void TfmMessageBoard::placeControls()
{
    // The memo keeps its margins on all four sides; the button keeps its left and bottom distance.
    const QSize grow = size() - designSize;
    memNotices->setGeometry(memoRect.adjusted(0, 0, grow.width(), grow.height()));
    btnClose->setGeometry(closeRect.translated(0, grow.height()));
}

void TfmMessageBoard::setNotices(const QString& text)
{
    memNotices->setPlainText(text);
}

void ShowMessageBoard(const QString& caption, const QString& text)
{
    TfmMessageBoard board;
    board.setWindowTitle(caption);
    board.setNotices(text);
    board.exec();
}

} // namespace noticeboard
