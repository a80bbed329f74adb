/*
 * Builds two modal dialogs in code, one to pick a certificate by name and one to type a password.
 * Callers use the static ShowChoice and ShowPassword, which create the form on the stack, run it
 * and turn the outcome into a plain value. The constructors connect the buttons to accept and
 * reject, so the result of exec tells confirmation from cancelling.
 */
#include "components/signature/SignerDialogs.h"

#include "platform/gui/PlainToolTip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace signature {
namespace {

QFont dialogFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    // The parent owns the button, so the forms keep plain pointers and never delete them.
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    return result;
}

QHBoxLayout* buttonRow(QPushButton* first, QPushButton* second)
{
    // The row has no parent yet; the caller's addLayout takes ownership of it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(first);
    row->addWidget(second);
    return row;
}

} // namespace

// The window flags leave out the close button, unlike the password dialog; Escape still rejects
// through QDialog.
TChooseSignerForm::TChooseSignerForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("ChooseSignerForm"));
    setWindowTitle(QStringLiteral("Выберите сертификат для подписи:"));
    setFont(dialogFont());
    lblCertName = new QLabel(QStringLiteral("Владелец:"), this);
    lblCertName->setObjectName(QStringLiteral("lblCertName"));
    edtCertName = new QComboBox(this);
    edtCertName->setObjectName(QStringLiteral("edtCertName"));
    edtCertName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblCertName->setBuddy(edtCertName);
    btnChoose = button(this, "btnChoose", QStringLiteral("Выбрать"));
    btnChoose->setDefault(true);
    // Starts disabled because the box is empty; edtCertNameChange enables it once a name is
    // current.
    btnChoose->setEnabled(false);
    btnCancel = button(this, "btnCancel", QStringLiteral("Отмена"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCertName);
    layout->addWidget(edtCertName);
    layout->addStretch();
    layout->addLayout(buttonRow(btnChoose, btnCancel));
    resize(428, 119);
    // The height may vary only from 119 to 160, while the width is free and the box grows with it.
    setMinimumHeight(119);
    setMaximumHeight(160);

    connect(btnChoose, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtCertName, &QComboBox::currentTextChanged, this, &TChooseSignerForm::edtCertNameChange);
}

qsizetype TChooseSignerForm::ShowChoice(QWidget* owner, const QStringList& names)
{
    TChooseSignerForm form(owner);
    form.edtCertName->addItems(names);
    // Adding items to an empty box makes the first one current, so the selection is taken back
    // here. That change also reaches edtCertNameChange with an empty text, which disables the
    // button again.
    form.edtCertName->setCurrentIndex(-1); // nothing chosen until the user picks
    if (form.exec() != QDialog::Accepted)
        return -1;
    // An index rather than a text is returned, so two certificates with the same name stay
    // distinct. It matches the order of `names`.
    return form.edtCertName->currentIndex();
}

void TChooseSignerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set on showing, so the keyboard works in the list at once.
    edtCertName->setFocus();
}

void TChooseSignerForm::edtCertNameChange(const QString& text)
{
    btnChoose->setEnabled(!text.isEmpty());
    // Long certificate names can be read whole in the hint.
    edtCertName->setToolTip(platform::plainToolTip(text));
}

TEnterPasswordForm::TEnterPasswordForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("EnterPasswordForm"));
    setWindowTitle(QStringLiteral("Введите пароль для доступа к личному ключу"));
    setFont(dialogFont());
    lblPassword = new QLabel(QStringLiteral("Пароль:"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    lblPassword->setBuddy(edtPassword);
    btnOk = button(this, "btnOk", QStringLiteral("Ввод"));
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("Отмена"));

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(lblPassword);
    row->addWidget(edtPassword, 1);
    layout->addLayout(row);
    layout->addStretch();
    layout->addLayout(buttonRow(btnOk, btnCancel));
    setFixedSize(418, 102);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty password confirmed with the button comes back as an empty string, not as nullopt; only
// a rejected dialog gives nullopt. The caption replaces the title set by the constructor.
std::optional<QString> TEnterPasswordForm::ShowPassword(QWidget* owner, const QString& caption)
{
    TEnterPasswordForm form(owner);
    form.setWindowTitle(caption);
    if (form.exec() != QDialog::Accepted)
        return std::nullopt;
    // The text is copied out before the form, and the field with it, is destroyed on return.
    return form.edtPassword->text();
}

void TEnterPasswordForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edtPassword->setFocus();
}

} // namespace signature
