/*
 * Builds and runs the sign-in dialog, which offers a certificate, an identity card or a name with
 * a password and hands the chosen method to a worker. FLoginMode steers it: chooseMode changes it,
 * CorrectInterface resets the inputs for it and ButtonLoginClick picks the worker by it. The
 * certificate list is filled in stages through the event loop, from RefreshCertificatesList over
 * fillCertificatesList to showCertificates. FIsInEditMode mutes the input handlers while the
 * dialog changes its own controls, and FIsLoginInProcess marks the time from the worker's start to
 * its outcome or a cancel.
 */
#include "components/login/ClientLoginFm.h"

#include "components/common/TaskbarButton.h"
#include "components/common/WorkerLink.h"
#include "components/common/WorkerWaitWindow.h"
#include "components/login/CardReaderPicture.h"
#include "components/login/CertificateListWorker.h"
#include "components/login/ClientLoginThread.h"
#include "components/login/WrappedItemDelegate.h"
#include "platform/Secret.h"
#include "platform/gui/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace login {
namespace {

Q_LOGGING_CATEGORY(lcLoginDialog, "harvella.login")

const QColor silver(192, 192, 192);
const QColor passwordPanelColour(248, 236, 215);
const QColor signaturePanelColour(192, 220, 192);
const QColor headingColour(128, 0, 0); // maroon

QString waitingForCertificatesText()
{
    return QStringLiteral("Подождите, мы выбираем подходящие сертификаты...");
}

QString noCertificateText()
{
    return QStringLiteral("Запустите криптосервис или вставьте НКИ в USB-порт компьютера --> Обновить ");
}

QString certificateSearchFailedText()
{
    return QStringLiteral("При поиске сертификатов возникла ошибка :(");
}

// Returns the pointer with its concrete type, so a widget can be created, named and assigned in
// one expression. The widgets start without a parent; adding them to a panel's layout gives them
// their owner.
template<class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(const QString& text, const char* name, bool bold = false)
{
    auto* result = named(new QLabel(text), name);
    if (bold) {
        QFont font = result->font();
        font.setBold(true);
        result->setFont(font);
    }
    return result;
}

QRadioButton* heading(const QString& text, const char* name)
{
    auto* button = named(new QRadioButton(text), name);
    // The three methods sit on separate panels; the dialog keeps exactly one checked itself.
    button->setAutoExclusive(false);
    QPalette palette = button->palette();
    palette.setColor(QPalette::WindowText, headingColour);
    palette.setColor(QPalette::ButtonText, headingColour);
    button->setPalette(palette);
    return button;
}

QFrame* panel(const char* name, const QColor& colour, int height)
{
    auto* frame = named(new QFrame, name);
    // Without this the frame would not paint its own background and the Window colour set below
    // would not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
    frame->setFixedHeight(height);
    return frame;
}

// Base is the palette role behind the text of edits and combo boxes, whereas Window, used in
// panel(), colours a frame's background.
void setBaseColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

void setSoftBevel(QFrame* frame, bool on)
{
    frame->setFrameStyle(on ? QFrame::StyledPanel | QFrame::Raised : QFrame::NoFrame);
}

// Sets the guard against evaluating the login button while the dialog changes its own controls;
// cleared again however the change ends.
class EditModeGuard {
public:
    explicit EditModeGuard(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    // Sets the flag to false and does not restore an earlier value, so guards must not be nested:
    // the inner one would end the outer one's protection. Code that may run under a guard has to
    // save and restore the flag itself, as ComboBoxLoginByEDSCertificateIDChange does.
    ~EditModeGuard() { m_flag = false; }
    EditModeGuard(const EditModeGuard&) = delete;
    EditModeGuard& operator=(const EditModeGuard&) = delete;

private:
    bool& m_flag;
};

} // namespace

TfmClientLogin::TfmClientLogin(const QString& caption, LoginConnection connection, QWidget* parent)
    : QDialog(parent)
    , FConnection(std::move(connection))
    , FWorkers(new components::WorkerLink(this))
{
    setObjectName(QStringLiteral("fmClientLogin"));
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    buildPanels();
    setFixedSize(408, 384);
    components::giveTaskbarButtonWhenAlone(this);
}

TfmClientLogin::~TfmClientLogin()
{
    // A search still running is stopped with its window.
    if (FCertificateSearch) {
        // Disconnected before reject(), so that no signal raised by closing the search window
        // reaches a dialog that is being destroyed.
        QObject::disconnect(FCertificateSearch, nullptr, this, nullptr);
        FCertificateSearch->reject();
        delete FCertificateSearch;
    }
    // However the dialog ends, no typed password stays behind in its edits.
    clearSecret(EditLoginByEDSCertificatePassword);
    // The edits are child widgets, which the QWidget destructor deletes only after this body has
    // run, so they can still be used here.
    clearSecret(EditLoginByPasswordUserPassword);
}

void TfmClientLogin::buildPanels()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildEDSPanel());
    layout->addWidget(buildIDCardPanel());
    layout->addWidget(buildPasswordPanel());
    layout->addStretch();
    layout->addWidget(buildDecisionPanel());
}

QFrame* TfmClientLogin::buildEDSPanel()
{
    PanelLoginByEDS = panel("PanelLoginByEDS", signaturePanelColour, 139);
    RadioButtonLoginByEDS = heading(
        QStringLiteral("Вход с использованием средств ЭЦП (рекомендовано)"), "RadioButtonLoginByEDS");
    // This sets the look only. The mode stays lmUndefined until FormActivate, because setChecked
    // emits no clicked signal and so does not reach chooseMode.
    RadioButtonLoginByEDS->setChecked(true);
    LabelLoginByEDSCertificateID
        = label(QStringLiteral("Выберите сертификат из списка:"), "LabelLoginByEDSCertificateID", true);

    ComboBoxLoginByEDSCertificateID = named(new QComboBox, "ComboBoxLoginByEDSCertificateID");
    ComboBoxLoginByEDSCertificateID->setItemDelegate(
        new WrappedItemDelegate(ComboBoxLoginByEDSCertificateID));
    ComboBoxLoginByEDSCertificateID->setMaxVisibleItems(20);
    ComboBoxLoginByEDSCertificateID->setFixedSize(352, 46);
    ButtonRefreshCertificateList = named(new QToolButton, "ButtonRefreshCertificateList");
    ButtonRefreshCertificateList->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    ButtonRefreshCertificateList->setToolTip(QStringLiteral("Обновить список сертификатов"));
    ButtonRefreshCertificateList->setFixedSize(24, 46);

    LabelLoginByEDSCertificatePassword = label(
        QStringLiteral("Пароль доступа к личному ключу:"), "LabelLoginByEDSCertificatePassword", true);
    EditLoginByEDSCertificatePassword = named(new QLineEdit, "EditLoginByEDSCertificatePassword");
    EditLoginByEDSCertificatePassword->setEchoMode(QLineEdit::Password);
    // The password row stays hidden until a selected certificate needs a password.
    // CheckIsEnoughDataToLogin reads the hidden state as "no password required", so visibility
    // here is part of the logic and not only of the look.
    LabelLoginByEDSCertificatePassword->setVisible(false);
    EditLoginByEDSCertificatePassword->setVisible(false);
    EditLoginByEDSCertificatePassword->setEnabled(false);

    auto* layout = new QVBoxLayout(PanelLoginByEDS);
    layout->addWidget(RadioButtonLoginByEDS);
    layout->addWidget(LabelLoginByEDSCertificateID);
    auto* choice = new QHBoxLayout;
    choice->addWidget(ComboBoxLoginByEDSCertificateID);
    choice->addWidget(ButtonRefreshCertificateList);
    choice->addStretch();
    layout->addLayout(choice);
    auto* password = new QHBoxLayout;
    password->addWidget(LabelLoginByEDSCertificatePassword);
    password->addWidget(EditLoginByEDSCertificatePassword);
    layout->addLayout(password);

    connect(RadioButtonLoginByEDS, &QRadioButton::clicked, this, [this] { chooseMode(lmEDS); });
    // Filling the box moves the index too: adding the first item to an empty combo box selects row
    // 0. The flag keeps such changes from being taken for the user's choice.
    connect(ComboBoxLoginByEDSCertificateID, &QComboBox::currentIndexChanged, this, [this] {
        if (!FIsInEditMode)
            ComboBoxLoginByEDSCertificateIDChange();
    });
    connect(
        ButtonRefreshCertificateList, &QToolButton::clicked, this, &TfmClientLogin::RefreshCertificatesList);
    connect(EditLoginByEDSCertificatePassword, &QLineEdit::textChanged, this,
        &TfmClientLogin::CheckIsEnoughDataToLogin);
    return PanelLoginByEDS;
}

QFrame* TfmClientLogin::buildIDCardPanel()
{
    PanelLoginByIDCard = panel("PanelLoginByIDCard", signaturePanelColour, 126);
    RadioButtonLoginByIDCard
        = heading(QStringLiteral("Вход по ЭЦП ID-карты (рекомендовано)"), "RadioButtonLoginByIDCard");
    ImageCardReader = named(new QLabel, "ImageCardReader");
    ImageCardReader->setPixmap(cardReaderPicture(true));
    ImageCardReaderDisabled = named(new QLabel, "ImageCardReaderDisabled");
    ImageCardReaderDisabled->setPixmap(cardReaderPicture(false));
    // Both pictures share the same place in the layout and applyModeLook shows one of them at a
    // time. The grey one comes first because the dialog starts in the certificate mode.
    ImageCardReader->setVisible(false);

    auto* header = label(QStringLiteral("Убедитесь, что:"), "LabelLoginByIDCardHeader", true);
    auto* line1 = label(QStringLiteral("- считывающее устройство подключено;"), "LabelLoginByIDCardUL1");
    auto* line2 = label(
        QStringLiteral("- ID-карта вставлена или находится рядом со считывателем"), "LabelLoginByIDCardUL2");
    line2->setWordWrap(true);
    auto* line2Desc = label(QStringLiteral("                         (при поддержке бесконтактного способа "
                                           "обмена информацией)"),
        "LabelLoginByIDCardUL2Desc");
    line2Desc->setWordWrap(true);
    QFont italic = line2Desc->font();
    italic.setItalic(true);
    line2Desc->setFont(italic);
    // Kept as a list so that applyModeLook can grey the four texts together when another method is
    // chosen.
    FIdCardLabels = { header, line1, line2, line2Desc };

    auto* layout = new QVBoxLayout(PanelLoginByIDCard);
    layout->addWidget(RadioButtonLoginByIDCard);
    auto* body = new QHBoxLayout;
    body->addWidget(ImageCardReader);
    body->addWidget(ImageCardReaderDisabled);
    auto* texts = new QVBoxLayout;
    for (QLabel* text : std::as_const(FIdCardLabels))
        texts->addWidget(text);
    body->addLayout(texts, 1);
    layout->addLayout(body);

    connect(RadioButtonLoginByIDCard, &QRadioButton::clicked, this, [this] { chooseMode(lmIDCard); });
    return PanelLoginByIDCard;
}

QFrame* TfmClientLogin::buildPasswordPanel()
{
    PanelLoginByPassword = panel("PanelLoginByPassword", passwordPanelColour, 67);
    RadioButtonLoginByPassword
        = heading(QStringLiteral("Вход по логину и паролю (устаревший метод)"), "RadioButtonLoginByPassword");
    EditLoginByPasswordUserName = named(new QLineEdit, "EditLoginByPasswordUserName");
    EditLoginByPasswordUserPassword = named(new QLineEdit, "EditLoginByPasswordUserPassword");
    EditLoginByPasswordUserPassword->setEchoMode(QLineEdit::Password);

    auto* layout = new QVBoxLayout(PanelLoginByPassword);
    layout->addWidget(RadioButtonLoginByPassword);
    auto* fields = new QHBoxLayout;
    fields->addWidget(label(QStringLiteral("Имя пользователя:"), "LabelLoginByPasswordUserName", true));
    fields->addWidget(EditLoginByPasswordUserName);
    fields->addWidget(label(QStringLiteral("Пароль:"), "LabelLoginByPasswordUserPassword", true));
    fields->addWidget(EditLoginByPasswordUserPassword);
    layout->addLayout(fields);

    connect(RadioButtonLoginByPassword, &QRadioButton::clicked, this, [this] { chooseMode(lmPassword); });
    connect(EditLoginByPasswordUserName, &QLineEdit::textChanged, this,
        &TfmClientLogin::CheckIsEnoughDataToLogin);
    connect(EditLoginByPasswordUserPassword, &QLineEdit::textChanged, this,
        &TfmClientLogin::CheckIsEnoughDataToLogin);
    return PanelLoginByPassword;
}

QFrame* TfmClientLogin::buildDecisionPanel()
{
    auto* decision = named(new QFrame, "PanelDecision");
    decision->setFixedHeight(54);
    decision->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ButtonLogin = named(new QPushButton(QStringLiteral("Войти в торговую систему")), "ButtonLogin");
    // Enter presses this button, but only once CheckIsEnoughDataToLogin has enabled it.
    ButtonLogin->setDefault(true);
    ButtonLogin->setEnabled(false);
    ButtonLogin->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    ButtonLogin->setLayoutDirection(Qt::RightToLeft); // the picture on the right
    ButtonCancel = named(new QPushButton(QStringLiteral("Отмена")), "ButtonCancel");
    // An auto-default button becomes the dialog's default while it has the focus; switched off,
    // Enter stays with the login button.
    ButtonCancel->setAutoDefault(false);
    ButtonCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* layout = new QHBoxLayout(decision);
    layout->addWidget(ButtonLogin);
    layout->addStretch();
    layout->addWidget(ButtonCancel);

    connect(ButtonLogin, &QPushButton::clicked, this, &TfmClientLogin::ButtonLoginClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TfmClientLogin::reject);
    return decision;
}

void TfmClientLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs once the dialog is on screen, so the wait text of the certificate search is seen.
    if (FLoginMode == lmUndefined)
        QTimer::singleShot(0, this, &TfmClientLogin::FormActivate);
}

// Runs its body once, since the mode never returns to lmUndefined here. The order matters:
// CorrectInterface reads the mode, enables the certificate box and clears its selection, and only
// then does RefreshCertificatesList put the wait text in and disable the box. The other way round,
// the wait text would be deselected and the box left open to the user.
void TfmClientLogin::FormActivate()
{
    if (FLoginMode != lmUndefined)
        return;
    FLoginMode = lmEDS;
    CorrectInterface();
    RefreshCertificatesList();
}

void TfmClientLogin::chooseMode(TLoginMode mode)
{
    const std::array<std::pair<QRadioButton*, TLoginMode>, 3> buttons { { { RadioButtonLoginByEDS, lmEDS },
        { RadioButtonLoginByIDCard, lmIDCard }, { RadioButtonLoginByPassword, lmPassword } } };
    // With auto-exclusive off, a click on the checked button unchecks it. The checks are therefore
    // set again even when the mode stays the same, before the early return. setChecked does not
    // emit clicked, so this does not call chooseMode again.
    for (const auto& [button, buttonMode] : buttons)
        button->setChecked(buttonMode == mode);
    if (FLoginMode == mode)
        return;
    FLoginMode = mode;
    CorrectInterface();
}

// Starts the chosen method with fresh inputs: the typed name and password are dropped and no
// certificate is selected. Calling it again for an unchanged mode would lose what the user typed,
// which is why chooseMode returns early in that case.
void TfmClientLogin::CorrectInterface()
{
    EditLoginByPasswordUserName->setEnabled(FLoginMode == lmPassword);
    EditLoginByPasswordUserPassword->setEnabled(FLoginMode == lmPassword);
    EditLoginByEDSCertificatePassword->setEnabled(FLoginMode == lmEDS);
    ButtonRefreshCertificateList->setEnabled(FLoginMode == lmEDS);
    ComboBoxLoginByEDSCertificateID->setEnabled(FLoginMode == lmEDS);
    {
        EditModeGuard guard(FIsInEditMode);
        EditLoginByPasswordUserName->clear();
        clearSecret(EditLoginByPasswordUserPassword);
        ComboBoxLoginByEDSCertificateID->setCurrentIndex(-1);
        // Called directly because the index signal is muted by the guard. With index -1 it hides
        // and disables the certificate password, which overrides the enabling at the top of this
        // method.
        ComboBoxLoginByEDSCertificateIDChange();
    }
    // Stands outside the guard's block, since the check does nothing while FIsInEditMode is set.
    // The inputs are empty by now, so the button goes grey except in the identity-card mode, which
    // needs no input.
    CheckIsEnoughDataToLogin();
    applyModeLook();
}

void TfmClientLogin::applyModeLook()
{
    if (FLoginMode == lmUndefined)
        return;
    // Read from the dialog's palette and not from the controls, whose own palettes may still hold
    // the silver of an earlier mode.
    const QColor window = palette().color(QPalette::Base);
    const QColor windowText = palette().color(QPalette::WindowText);
    setBaseColour(EditLoginByPasswordUserName, FLoginMode == lmPassword ? window : silver);
    setBaseColour(EditLoginByPasswordUserPassword, FLoginMode == lmPassword ? window : silver);
    setBaseColour(EditLoginByEDSCertificatePassword, FLoginMode == lmEDS ? window : silver);
    setBaseColour(ComboBoxLoginByEDSCertificateID, FLoginMode == lmEDS ? window : silver);
    for (QLabel* text : std::as_const(FIdCardLabels))
        setTextColour(text, FLoginMode == lmIDCard ? windowText : silver);
    ImageCardReader->setVisible(FLoginMode == lmIDCard);
    ImageCardReaderDisabled->setVisible(FLoginMode != lmIDCard);
    setSoftBevel(PanelLoginByPassword, FLoginMode == lmPassword);
    setSoftBevel(PanelLoginByEDS, FLoginMode == lmEDS);
    setSoftBevel(PanelLoginByIDCard, FLoginMode == lmIDCard);
    if (FLoginMode == lmPassword)
        EditLoginByPasswordUserName->setFocus();
}

// Shows a message as the only row of the disabled certificate box. The callers hold an
// EditModeGuard and FCertificatesList is empty then, so row 0 fails the test "index >= size" as 0
// >= 0 and can't be taken for a certificate.
void TfmClientLogin::showPlaceholder(const QString& text)
{
    ComboBoxLoginByEDSCertificateID->clear();
    ComboBoxLoginByEDSCertificateID->addItem(text);
    ComboBoxLoginByEDSCertificateID->setCurrentIndex(0);
    ComboBoxLoginByEDSCertificateID->setEnabled(false);
}

void TfmClientLogin::RefreshCertificatesList()
{
    // Emptied before the rows are replaced, so that no row of the message text can be matched with
    // a certificate of the previous search.
    FCertificatesList.clear();
    {
        EditModeGuard guard(FIsInEditMode);
        clearSecret(EditLoginByEDSCertificatePassword);
        showPlaceholder(waitingForCertificatesText());
    }
    // The search starts from the event loop once the wait text has been painted.
    QTimer::singleShot(0, this, &TfmClientLogin::fillCertificatesList);
}

void TfmClientLogin::fillCertificatesList()
{
    // The search runs off the user-interface thread: a crypto service that stalls holds the wait
    // window, which the user may stop, never the dialog. Stopped, nothing was found.
    auto* wait = new components::WorkerWaitWindow<CertificateListWorker>(
        QStringLiteral("fmCertificateSearch"), waitingForCertificatesText(),
        [] { return std::make_unique<CertificateListWorker>(); }, components::OnClose::Stop);
    FCertificateSearch = wait;
    wait->ShowWaitingThen(
        this, [this, wait](const components::WaitOutcome<QList<LoginCertificate>>& outcome) {
            // Deletion waits for the event loop, so the window and this callback, which captures
            // it, live until the callback has returned.
            wait->deleteLater();
            if (outcome.failure) {
                // The list's own failure text is all the user gets here: the refresh button tries again.
                qCWarning(lcLoginDialog) << "certificate search:" << outcome.failure->message;
                EditModeGuard guard(FIsInEditMode);
                showPlaceholder(certificateSearchFailedText());
                return;
            }
            // An outcome without a failure or a result, as after a stop, becomes an empty list and
            // so ends in the no-certificate text.
            showCertificates(outcome.result.value_or(QList<LoginCertificate>()));
        });
}

// Row i of the box stands for element i of FCertificatesList; ButtonLoginClick and the password
// check rely on this, so both are filled together and in the same order.
void TfmClientLogin::showCertificates(const QList<LoginCertificate>& found)
{
    {
        EditModeGuard guard(FIsInEditMode);
        FCertificatesList = found;
        ComboBoxLoginByEDSCertificateID->clear();
        for (const LoginCertificate& certificate : std::as_const(FCertificatesList))
            ComboBoxLoginByEDSCertificateID->addItem(certificate.containerName);
    }
    // The focus goes to the refresh button because the text shown asks the user to start the
    // crypto service or plug in the key carrier and then refresh.
    if (FCertificatesList.isEmpty()) {
        EditModeGuard guard(FIsInEditMode);
        showPlaceholder(noCertificateText());
        ButtonRefreshCertificateList->setFocus();
        return;
    }
    ComboBoxLoginByEDSCertificateID->setEnabled(true);
    {
        EditModeGuard guard(FIsInEditMode);
        // A single certificate is chosen for the user. With two or more the index goes from the
        // row 0 that filling selected back to -1, so the user has to choose.
        ComboBoxLoginByEDSCertificateID->setCurrentIndex(FCertificatesList.size() == 1 ? 0 : -1);
    }
    // The guard muted the index signal, so the password row and the login button are brought up to
    // date by this call.
    ComboBoxLoginByEDSCertificateIDChange();
}

// False as well when nothing is selected or the row is a message without a certificate behind it.
bool TfmClientLogin::selectedCertificateNeedsPassword() const
{
    const int index = ComboBoxLoginByEDSCertificateID->currentIndex();
    return index >= 0 && index < FCertificatesList.size() && FCertificatesList.at(index).needsPassword;
}

void TfmClientLogin::ComboBoxLoginByEDSCertificateIDChange()
{
    const int index = ComboBoxLoginByEDSCertificateID->currentIndex();
    if (index < 0 || index >= FCertificatesList.size()) {
        EditLoginByEDSCertificatePassword->setVisible(false);
        EditLoginByEDSCertificatePassword->setEnabled(false);
        LabelLoginByEDSCertificatePassword->setVisible(false);
        return;
    }
    {
        // Saved and restored by hand instead of using EditModeGuard, because this method also runs
        // inside CorrectInterface's guard, whose protection must last beyond this call.
        const bool wasInEditMode = FIsInEditMode;
        FIsInEditMode = true;
        const bool needsPassword = selectedCertificateNeedsPassword();
        // Going from a certificate with a password to one without drops what was typed, so
        // ButtonLoginClick does not pass it on with the wrong certificate. isHidden() tells the
        // edit's own state, whether or not the dialog itself is on screen.
        if (!EditLoginByEDSCertificatePassword->isHidden() && !needsPassword)
            clearSecret(EditLoginByEDSCertificatePassword);
        EditLoginByEDSCertificatePassword->setVisible(needsPassword);
        EditLoginByEDSCertificatePassword->setEnabled(needsPassword);
        LabelLoginByEDSCertificatePassword->setVisible(needsPassword);
        if (needsPassword)
            EditLoginByEDSCertificatePassword->setFocus();
        FIsInEditMode = wasInEditMode;
    }
    // The password edit's textChanged was muted above, so the login button is evaluated here,
    // after the flag is back.
    CheckIsEnoughDataToLogin();
}

// Enables the login button when the chosen method has its inputs. Text is trimmed first, so a name
// of two spaces counts as empty. A certificate without a password row needs only a selection, and
// the identity card needs nothing typed.
void TfmClientLogin::CheckIsEnoughDataToLogin()
{
    if (FIsInEditMode)
        return;
    bool enough = false;
    switch (FLoginMode) {
    case lmPassword:
        enough = !FIsLoginInProcess && !EditLoginByPasswordUserName->text().trimmed().isEmpty()
            && !EditLoginByPasswordUserPassword->text().trimmed().isEmpty();
        break;
    case lmEDS:
        enough = !FIsLoginInProcess && ComboBoxLoginByEDSCertificateID->currentIndex() >= 0
            && (EditLoginByEDSCertificatePassword->isHidden()
                || !EditLoginByEDSCertificatePassword->text().trimmed().isEmpty());
        break;
    case lmIDCard: enough = true; break;
    case lmUndefined: break;
    }
    ButtonLogin->setEnabled(enough);
}

// Locks the three methods while a worker runs, which also keeps FLoginMode fixed so that reject
// and ReceiveLoginError can tell which kind of sign-in it was. The cancel button sits outside
// these panels and stays usable. Unlocking enables the login button without looking at the inputs.
void TfmClientLogin::SetLoginInProcess(bool v)
{
    FIsLoginInProcess = v;
    PanelLoginByEDS->setEnabled(!v);
    PanelLoginByIDCard->setEnabled(!v);
    PanelLoginByPassword->setEnabled(!v);
    ButtonLogin->setEnabled(!v);
}

// Builds the worker from the inputs as they are at the click, trimmed the same way as in
// CheckIsEnoughDataToLogin: " ab " is sent as "ab". The returns for a missing certificate or mode
// come before the lock, so they leave the dialog usable.
void TfmClientLogin::ButtonLoginClick()
{
    std::unique_ptr<LoginWorker> worker;
    switch (FLoginMode) {
    case lmPassword:
        worker = std::make_unique<TClienLoginThread>(
            PasswordLoginInputs { EditLoginByPasswordUserName->text().trimmed(),
                EditLoginByPasswordUserPassword->text().trimmed(), FConnection });
        break;
    case lmEDS: {
        const int index = ComboBoxLoginByEDSCertificateID->currentIndex();
        if (index < 0 || index >= FCertificatesList.size())
            return;
        worker = signedLoginBackend().certificateWorker(
            FCertificatesList.at(index), EditLoginByEDSCertificatePassword->text().trimmed(), FConnection);
        break;
    }
    case lmIDCard: worker = signedLoginBackend().idCardWorker(FConnection); break;
    case lmUndefined: return;
    }
    SetLoginInProcess(true);
    // Emptied so that a failed or cancelled attempt can't leave the result of an earlier one.
    FResult = {};
    FWorkers->start(
        std::move(worker), [this](const LoginResult& result) { ReceiveLoginData(result); },
        [this](const components::WorkerFailure& failure) { ReceiveLoginError(failure); });
}

// The result is stored before accept(), which ends exec(); ShowClientLoginDialog reads it right
// after that.
void TfmClientLogin::ReceiveLoginData(const LoginResult& result)
{
    SetLoginInProcess(false);
    FResult = result;
    accept();
}

// The wipe has to come first: after clear() the edit no longer refers to the typed characters.
// Clearing a filled edit emits textChanged, so the login button is evaluated again unless
// FIsInEditMode is set.
void TfmClientLogin::clearSecret(QLineEdit* edit)
{
    QString typed = edit->text();
    platform::wipe(typed); // the edit's own buffer, which the copy shares
    edit->clear();
}

// Unlocks first, because a disabled edit can't take the focus. Clearing the password then turns
// the login button off again until a new one is typed, while the user name or the selected
// certificate stays. Without a password edit in use, the button stays enabled for another try.
void TfmClientLogin::ReceiveLoginError(const components::WorkerFailure& failure)
{
    SetLoginInProcess(false);
    if (FLoginMode == lmPassword) {
        clearSecret(EditLoginByPasswordUserPassword);
        EditLoginByPasswordUserPassword->setFocus();
    } else if (FLoginMode == lmEDS && !EditLoginByEDSCertificatePassword->isHidden()) {
        clearSecret(EditLoginByEDSCertificatePassword);
        EditLoginByEDSCertificatePassword->setFocus();
    }
    platform::MessageBox::show(this, components::withStatusCode(failure), windowTitle());
}

// The cancel button, Escape and the window's close button all end here, so a running sign-in is
// let go on each of these ways out before the dialog closes.
void TfmClientLogin::reject()
{
    if (FIsLoginInProcess) {
        // A signed sign-in is asked to stop too: waiting for the card reader or the crypto service
        // it would hold its thread for minutes. A password sign-in ends by the exchange's bounds.
        if (FLoginMode == lmPassword)
            FWorkers->detach();
        else
            FWorkers->stop();
        SetLoginInProcess(false);
    }
    QDialog::reject();
}

} // namespace login
