/*
 * Runs a modal dialog that waits out a short delay, starts a worker to ask the locator addresses
 * and closes itself on success. The constructor builds the panels and reads the proxy sources;
 * then startDelay() and exec() set it going: the timer leads to StartConnection(), whose worker
 * comes back through SendData() or SendError(). SetShowMode() makes pictures, buttons, panels and
 * height follow the mode. It reads FErrorCode, so the code must be stored before the mode changes.
 * The proxy settings live in the edits, and GetData() reads them anew for each attempt.
 */
#include "components/pathloader/zkrPathLoaderConnectionFm.h"

#include "components/common/TaskbarButton.h"
#include "components/common/WorkerLink.h"
#include "components/pathloader/BrowserIcons.h"
#include "components/pathloader/BusyIndicator.h"
#include "components/pathloader/ConnectionAdvice.h"
#include "components/pathloader/SupportMailLink.h"
#include "components/pathloader/WorkArea.h"
#include "components/pathloader/zkrRichEditURL.h"
#include "platform/Settings.h"
#include "platform/gui/Desktop.h"

#include <QCursor>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace pathloader {
namespace {

constexpr int kClientWidth = 420;
constexpr int kHintDurationMs = 999999; // hints stay until the mouse leaves

const QString kProxyTitle = QStringLiteral("Настройка прокси для доступа в Интернет");
// The lead and the word together must stay the exact beginning of kProxyTitle: gbProxyHintArea()
// measures these two strings to find where the word stands in the caption.
const QString kProxyTitleLead = QStringLiteral("Настройка ");
const QString kProxyWord = QStringLiteral("прокси");

QWidget* panel(const char* name, int height, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setFixedHeight(height);
    return widget;
}

QVBoxLayout* stack(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout must not impose size limits of its own on its owner; placeForHeight() alone
    // decides how tall the dialog is.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    return layout;
}

template<class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* statusPicture(const char* name, QStyle::StandardPixmap picture, QWidget* parent)
{
    auto* label = named(new QLabel(parent), name);
    // Both still pictures and the busy indicator share this square, so no more than one of them
    // may be visible at a time; SetShowMode() sees to that.
    label->setGeometry(16, 16, 32, 32);
    label->setPixmap(parent->style()->standardIcon(picture).pixmap(32, 32));
    return label;
}

QStringList urlLines(const QString& urlText)
{
    // The two-character line end comes first in the pattern, so it counts as one break and not as
    // two. Blank lines are kept here; locatorUrls() drops them when the addresses are used.
    return urlText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
}

} // namespace

TfmPathLoaderConnection::TfmPathLoaderConnection(const ConnectionDialogArgs& args, QWidget* parent)
    : QDialog(parent)
    , FAllowSetProxy(args.allowSetProxy)
    , FPathLoaderURL(urlLines(args.urlText))
    , FSoftwareID(args.softwareId)
    , FMenuID(args.menuId)
    , FWorkers(new components::WorkerLink(this))
    , tmrDelay(named(new QTimer(this), "tmrDelay"))
{
    setObjectName(QStringLiteral("fmPathLoaderConnection"));
    setWindowTitle(args.caption);
    // Must come first: it creates the edits filled below and reads FSystemProxy, which the address
    // edit falls back to.
    FormCreate();

    // An empty address is shown as the system proxy, and editedProxy() turns that same text back
    // into an empty one, so an untouched setting survives the round trip. The edits are filled
    // even when the proxy may not be set, because GetData() reads them in either case.
    edtProxyServer->setText(args.proxy.proxy.isEmpty() ? FSystemProxy : args.proxy.proxy);
    edtProxyUser->setText(args.proxy.userName);
    edtProxyPassword->setText(args.proxy.password);
    SetShowMode(smConnecting);
    // Replaces the 100 ms from FormCreate(): a delay of 3 gives 3000 ms when the proxy may be set,
    // while a zero or negative delay, or a fixed proxy, leaves 100 ms.
    tmrDelay->setInterval(args.allowSetProxy && args.delaySeconds > 0 ? args.delaySeconds * 1000 : 100);
}

TfmPathLoaderConnection::~TfmPathLoaderConnection() = default;

void TfmPathLoaderConnection::FormCreate()
{
    tmrDelay->setInterval(100);
    connect(tmrDelay, &QTimer::timeout, this, &TfmPathLoaderConnection::tmrDelayTimer);

    auto* pnlInfo = named(new QWidget(this), "pnlInfo");
    auto* info = stack(pnlInfo);
    buildStatusPanel(pnlInfo);
    buildTipsPanel(pnlInfo);
    buildActionPanel(pnlInfo);
    info->addWidget(pnlStatus);
    info->addWidget(pnlTips);
    info->addStretch();
    info->addWidget(pnlAction);
    buildProxyPanel();
    auto* form = stack(this);
    form->addWidget(pnlInfo, 1);
    form->addWidget(pnlProxy);

    // These heights are the building blocks of each mode's size: 64 + 49 = 113 is always there,
    // the tips add 228 and the proxy panel 127. A change to a panel's height in its build method
    // carries through from here.
    FAlwaysVisiblePartHeight = pnlStatus->height() + pnlAction->height();
    FTipsHeight = pnlTips->height();
    FProxyHeight = pnlProxy->height();
    setFixedSize(kClientWidth, FAlwaysVisiblePartHeight + FTipsHeight + FProxyHeight);
    ClearResults();

    // value(0) yields an empty string when the text holds no address, so an empty list needs no
    // check of its own.
    const QString firstLocator = locatorUrls(FPathLoaderURL.join(u'\n')).value(0);
    const ProxyImportSources sources = readProxyImportSources(QUrl(firstLocator));
    FBrowserKind = sources.browserKind;
    FSystemProxy = sources.systemProxy;
    FDefaultProxy = sources.browserProxy;
    // Comes last because the menu items take their texts and visibility from the three fields just
    // read.
    buildProxyMenu();
}

void TfmPathLoaderConnection::buildStatusPanel(QWidget* pnlInfo)
{
    pnlStatus = panel("pnlStatus", 64, pnlInfo);
    imgConnection = named(new BusyIndicator(pnlStatus), "imgConnection");
    imgConnection->setGeometry(16, 16, 32, 32);
    imgAbort = statusPicture("imgAbort", QStyle::SP_MessageBoxWarning, pnlStatus);
    imgError = statusPicture("imgError", QStyle::SP_MessageBoxCritical, pnlStatus);
    lblStatus = named(new QLabel(pnlStatus), "lblStatus");
    lblStatus->setGeometry(64, 24, 340, 16);
    lblStatus->setWordWrap(true);
    lblStatus->setTextFormat(Qt::PlainText);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
}

void TfmPathLoaderConnection::buildTipsPanel(QWidget* pnlInfo)
{
    pnlTips = panel("pnlTips", 228, pnlInfo);
    redtTips = named(new TRichEditURL(pnlTips), "redtTips");
    redtTips->setGeometry(3, 0, kClientWidth - 6, pnlTips->height());
    connect(redtTips, &TRichEditURL::OnURLClick, this,
        [this](QObject*, const QString& url) { redtTipsURLClick(url); });
}

void TfmPathLoaderConnection::buildActionPanel(QWidget* pnlInfo)
{
    pnlAction = panel("pnlAction", 49, pnlInfo);
    btnAbort = named(new QPushButton(QStringLiteral("Прервать"), pnlAction), "btnAbort");
    btnTryAgain = named(new QPushButton(QStringLiteral("Попробовать снова"), pnlAction), "btnTryAgain");
    for (QPushButton* button : { btnAbort, btnTryAgain }) {
        // 120 pixels wide, centred; wider only where the font needs it for the caption.
        const int width = std::max(120, button->sizeHint().width());
        button->setGeometry((kClientWidth - width) / 2, 8, width, 25);
        // Push buttons in a dialog are auto-default unless told otherwise, and then Enter typed in
        // a proxy edit would click one of them.
        button->setAutoDefault(false);
    }
    connect(btnAbort, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnAbortClick);
    connect(btnTryAgain, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnTryAgainClick);
}

void TfmPathLoaderConnection::buildProxyPanel()
{
    pnlProxy = panel("pnlProxy", 127, this);
    gbProxy = named(new QGroupBox(kProxyTitle, pnlProxy), "gbProxy");
    gbProxy->setGeometry(8, 0, kClientWidth - 16, 119);
    gbProxy->setToolTip(
        QStringLiteral("Прокси – промежуточный компьютер, который является посредником между\n"
                       "Вашим компьютером и Интернетом. Через него проходят все Ваши обращения\n"
                       "в Интернет. Прокси их обрабатывает, и результаты передает Вам."));
    // The filter narrows the tool tip to one word of the caption; without it Qt would show the
    // text anywhere over the box.
    gbProxy->installEventFilter(this);

    const auto row = [this](const char* labelName, const QString& caption, const char* editName, int top) {
        auto* label = named(new QLabel(caption, gbProxy), labelName);
        label->setGeometry(12, top + 3, 96, 16);
        auto* edit = named(new QLineEdit(gbProxy), editName);
        edit->setGeometry(110, top, 250, 21);
        label->setBuddy(edit);
        return std::pair { label, edit };
    };
    std::tie(lblProxyServer, edtProxyServer)
        = row("lblProxyServer", QStringLiteral("Сервер:порт"), "edtProxyServer", 24);
    std::tie(lblProxyUser, edtProxyUser)
        = row("lblProxyUser", QStringLiteral("Пользователь"), "edtProxyUser", 54);
    std::tie(lblProxyPassword, edtProxyPassword)
        = row("lblProxyPassword", QStringLiteral("Пароль"), "edtProxyPassword", 84);
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    edtProxyServer->setToolTip(
        QStringLiteral("Если не заполнено, берется системный прокси (из Internet Explorer)"));

    btnImportProxy = named(new QPushButton(QStringLiteral("..."), gbProxy), "btnImportProxy");
    btnImportProxy->setGeometry(364, 24, 25, 21);
    btnImportProxy->setAutoDefault(false);
    btnImportProxy->setToolTip(QStringLiteral("Импорт настроек прокси из браузера"));
    connect(btnImportProxy, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnImportProxyClick);

    for (QWidget* widget : { static_cast<QWidget*>(gbProxy), static_cast<QWidget*>(edtProxyServer),
             static_cast<QWidget*>(btnImportProxy) })
        widget->setToolTipDuration(kHintDurationMs);
}

void TfmPathLoaderConnection::buildProxyMenu()
{
    pmnuProxy = named(new QMenu(this), "pmnuProxy");
    struct Item {
        const char* name;
        TBrowserKind tag;
        const char* browser;
    };
    const Item items[] = {
        { "miFirefox", bkFirefox, "Mozilla Firefox" },
        { "miOpera", bkOpera, "Opera" },
        { "miChrome", bkChrome, "Google Chrome" },
        { "miSafari", bkSafari, "Apple Safari" },
        { "miIE", bkIE, "Internet Explorer" },
    };
    for (const Item& item : items) {
        QAction* action = pmnuProxy->addAction(browserIcon(item.tag), QString::fromUtf8(item.browser));
        action->setObjectName(QLatin1String(item.name));
        action->setData(int(item.tag));
        // Each item shows the address it would put into the address edit.
        const QString address = item.tag == bkIE ? FSystemProxy : FDefaultProxy;
        // At most two items can be seen: with Firefox as the browser kind, the Firefox and
        // Internet Explorer items stay. A visible item's text is then replaced by its address, so
        // only its icon still tells the browser.
        action->setVisible(item.tag == bkIE || item.tag == FBrowserKind);
        if (action->isVisible())
            action->setText(address.isEmpty() ? QStringLiteral("без прокси") : address);
    }
    connect(pmnuProxy, &QMenu::triggered, this, &TfmPathLoaderConnection::miBrowserClick);
}

bool TfmPathLoaderConnection::InProcess() const
{
    return FWorkers->inProcess();
}

void TfmPathLoaderConnection::setStatusMessage(const QString& text)
{
    FStatusMessage = text;
    lblStatus->setText(text);
}

void TfmPathLoaderConnection::ClearResults()
{
    FMenuList.clear();
    FPathList.clear();
    FErrorMessage.clear();
    FErrorCode = 0;
}

soap::TProxySettings TfmPathLoaderConnection::editedProxy() const
{
    // An address equal to the system proxy goes out as empty. Clearing the edit therefore gives
    // the same result as leaving the system address in it.
    const QString address = edtProxyServer->text();
    return { address == FSystemProxy ? QString() : address, edtProxyUser->text(), edtProxyPassword->text() };
}

PathLoaderInputs TfmPathLoaderConnection::GetData() const
{
    return { FPathLoaderURL.join(u'\n'), editedProxy(), FSoftwareID, FMenuID };
}

void TfmPathLoaderConnection::StartConnection()
{
    // Drops the previous attempt's outcome first, so that an abort during this attempt does not
    // find an old error code, which could keep the proxy edits disabled.
    ClearResults();
    FWorkers->start(
        std::make_unique<TPathLoaderThread>(GetData()),
        [this](const PathLoaderReplyTexts& reply) { SendData(reply); },
        [this](const components::WorkerFailure& failure) { SendError(failure); });
}

void TfmPathLoaderConnection::StopConnection()
{
    FWorkers->detach();
}

void TfmPathLoaderConnection::SendData(const PathLoaderReplyTexts& reply)
{
    FMenuList = reply.menuList;
    FPathList = reply.pathList;
    // accept() goes through done(), and the stored texts stay readable because
    // ShowConnectionDialog() still holds the dialog after exec() returns.
    accept();
}

void TfmPathLoaderConnection::SendError(const components::WorkerFailure& failure)
{
    // Code and text are set before the mode: SetShowMode() chooses the status line and the state
    // of the edits by the code, and ShowTips() prints the text.
    FErrorCode = failure.code;
    FErrorMessage = components::withStatusCode(failure);
    SetShowMode(smError);
}

void TfmPathLoaderConnection::startDelay()
{
    tmrDelay->start();
}

void TfmPathLoaderConnection::SetShowMode(TShowMode mode)
{
    FShowMode = mode;
    imgConnection->setVisible(mode == smConnecting);
    imgAbort->setVisible(mode == smAborted);
    imgError->setVisible(mode == smError);
    btnAbort->setVisible(mode == smConnecting);
    btnTryAgain->setVisible(mode != smConnecting);

    const bool proxyShown = mode != smConnecting && FAllowSetProxy;
    // The code -1 comes from a locator that was reached but answered False, so the proxy panel is
    // shown with its controls disabled. A missing address has code 0 and leaves them editable.
    const bool proxyEditable = proxyShown && FErrorCode != -1;
    for (QWidget* control : std::initializer_list<QWidget*> { edtProxyServer, edtProxyUser, edtProxyPassword,
             btnImportProxy, lblProxyServer, lblProxyUser, lblProxyPassword })
        control->setEnabled(proxyEditable);

    switch (mode) {
    case smConnecting: setStatusMessage(QStringLiteral("Идет соединение с ЗОКР")); break;
    case smAborted: setStatusMessage(QStringLiteral("Соединение прервано пользователем")); break;
    case smError:
        // The tips are filled while their panel may still be hidden, so it never appears with the
        // text of an earlier failure.
        ShowTips();
        setStatusMessage(FErrorCode == -1 ? QStringLiteral("Ошибка обработки запроса на подключение")
                                          : QStringLiteral("Ошибка соединения"));
        break;
    }

    pnlTips->setVisible(mode == smError);
    pnlProxy->setVisible(proxyShown);
    // With the proxy allowed the client height is 113 when connecting, 113 + 127 = 240 after an
    // abort and 113 + 228 + 127 = 468 after an error; without it an error takes 341.
    placeForHeight(
        FAlwaysVisiblePartHeight + (mode == smError ? FTipsHeight : 0) + (proxyShown ? FProxyHeight : 0));
}

void TfmPathLoaderConnection::placeForHeight(int clientHeight)
{
    // The constructor also gets here, before the dialog is on screen; there is no position to keep
    // yet, so only the size is set.
    if (isVisible()) {
        // The frame keeps its centre: it grows or shrinks by as much as the client area does.
        const QRect frame = frameGeometry();
        // height() is still the old client height, so this must run before setFixedSize() below.
        // Going from 113 to 468 adds 355: a frame of 145 becomes 500, whatever the title bar
        // takes.
        const int newFrameHeight = frame.height() + clientHeight - height();
        const int top = keptCentreTop(frame.top(), frame.height(), newFrameHeight, GetWorkArea(this));
        move(frame.left(), top);
    }
    setFixedSize(kClientWidth, clientHeight);
}

void TfmPathLoaderConnection::ShowTips()
{
    // Each failure rebuilds the text from nothing; otherwise the advice of repeated attempts would
    // pile up.
    redtTips->clearText();
    redtTips->addLine(QStringLiteral("Ошибка:"), true);
    redtTips->addLine(FErrorMessage);
    redtTips->addLine(QString());
    redtTips->addLine(QStringLiteral("Рекомендации по устранению:"), true);

    // Only the first locator address and the support mail become links; the error text never does.
    const QString url = locatorUrls(FPathLoaderURL.join(u'\n')).value(0);
    const QString mail
        = QStringLiteral("mailto:") + platform::Settings::string(platform::Setting::SupportMail);
    // The loop variable is a copy because the placeholders are replaced in place. The same url and
    // mail strings are then passed on as the link texts, so they must match what was inserted.
    for (QString line : connectionAdvice(FAllowSetProxy, FErrorCode)) {
        line.replace(QString::fromUtf16(kAdviceUrl), url);
        line.replace(QString::fromUtf16(kAdviceMail), mail);
        redtTips->addLineWithLinks(line, { url, mail });
    }
}

void TfmPathLoaderConnection::tmrDelayTimer()
{
    // A QTimer repeats by default; stopping it here makes the delay a single shot, else a new
    // attempt would start at each interval.
    tmrDelay->stop();
    StartConnection();
}

void TfmPathLoaderConnection::btnAbortClick()
{
    // Abort can be pressed during the delay, before there is a worker. A timer left running would
    // then start an attempt behind the aborted display.
    tmrDelay->stop();
    if (InProcess())
        StopConnection();
    SetShowMode(smAborted);
}

void TfmPathLoaderConnection::btnTryAgainClick()
{
    // A retry starts without the delay. The edits become disabled and hidden here but keep their
    // texts, so the corrected proxy still reaches the worker.
    SetShowMode(smConnecting);
    StartConnection();
}

void TfmPathLoaderConnection::btnImportProxyClick()
{
    // popup() returns at once; the choice arrives later through the menu's triggered signal in
    // miBrowserClick().
    pmnuProxy->popup(QCursor::pos());
}

void TfmPathLoaderConnection::miBrowserClick(QAction* item)
{
    // Only the address is imported; user name and password stay as typed. The new address takes
    // effect with the next attempt.
    edtProxyServer->setText(item->data().toInt() <= 0 ? FSystemProxy : FDefaultProxy);
}

void TfmPathLoaderConnection::redtTipsURLClick(const QString& url)
{
    // The scheme is compared without regard to case over its 7 characters; anything else is opened
    // as an ordinary address, parsed strictly so that a malformed one is not repaired.
    if (url.left(7).toLower() != QLatin1String("mailto:")) {
        platform::Desktop::openUrl(QUrl(url, QUrl::StrictMode));
        return;
    }
    // The link in the tips carries just the mail address; the details are gathered at the click,
    // so the time is that of the click and not of the failure.
    SupportRequest request;
    request.errorMessage = FErrorMessage;
    request.time = QDateTime::currentDateTime();
    request.applicationName = GetApplicationName(false);
    request.title = windowTitle();
    request.softwareId = FSoftwareID;
    request.menuId = FMenuID;
    request.locatorUrls = locatorUrls(FPathLoaderURL.join(u'\n'));
    platform::Desktop::openUrl(supportMailUrl(url, request));
}

QRect TfmPathLoaderConnection::gbProxyHintArea() const
{
    // The hint explains the word "прокси" of the group box's caption and shows only over that word.
    QStyleOptionGroupBox option;
    // Takes over the box's state, font metrics and rectangle, from which the style works out where
    // it draws the caption.
    option.initFrom(gbProxy);
    option.text = gbProxy->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label
        = gbProxy->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, gbProxy);
    const QFontMetrics metrics = gbProxy->fontMetrics();
    return QRect(label.left() + metrics.horizontalAdvance(kProxyTitleLead), label.top(),
        metrics.horizontalAdvance(kProxyWord), label.height());
}

bool TfmPathLoaderConnection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gbProxy && event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Computed anew for each event, so it follows a change of font or style. Passing it to
        // showText() also makes Qt hide the tip once the mouse leaves the word.
        const QRect area = gbProxyHintArea();
        if (area.contains(help->pos()))
            QToolTip::showText(help->globalPos(), gbProxy->toolTip(), gbProxy, area, kHintDurationMs);
        else
            QToolTip::hideText();
        // The event is consumed in both cases, as the default handling would show the tip after
        // all. Labels and edits without a hint of their own pass the event up to the box, where it
        // ends in hideText().
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPathLoaderConnection::keyPressEvent(QKeyEvent* event)
{
    // Only the title bar's close button gives up; a stray Escape must not end the connect.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(), so the key is swallowed and not passed on.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmPathLoaderConnection::done(int result)
{
    // However the dialog ends, a worker still running is abandoned.
    tmrDelay->stop();
    StopConnection();
    QDialog::done(result);
}

bool ShowConnectionDialog(const QString& caption, const QString& urlText, int delaySeconds,
    bool allowSetProxy, const QString& softwareId, const QString& menuId, soap::TProxySettings& proxy,
    QString& menu, QString& paths, QString& errorMessage)
{
    // The output texts start empty, so a failed run leaves nothing from an earlier call. The proxy
    // is input as well and is written only after a success.
    menu.clear();
    paths.clear();
    errorMessage.clear();

    TfmPathLoaderConnection dialog(
        { caption, urlText, delaySeconds, allowSetProxy, softwareId, menuId, proxy });
    components::giveTaskbarButtonWhenAlone(&dialog);
    // The timer can fire only once exec() runs the event loop, so no attempt begins before the
    // dialog is up.
    dialog.startDelay();
    if (dialog.exec() == QDialog::Accepted) {
        menu = dialog.menuList();
        paths = dialog.pathList();
        proxy = dialog.editedProxy();
        return true;
    }
    // Closing during the delay, during an attempt or after an abort returns false with an empty
    // message, which lets the caller tell giving up from a shown failure.
    if (dialog.showMode() == TfmPathLoaderConnection::smError)
        errorMessage = dialog.errorMessage();
    return false;
}

} // namespace pathloader
