/*
 * Runs one signing operation from the choice of certificate to the call into the signing core.
 * SignFile reads the file and hands its bytes to SignBuffer, which in dialog mode calls
 * ChooseSigner and then, if needed, AskContainerPassword, and in silent mode uses the name and
 * password already set. The container record, its name and the password are members, so they
 * outlast the call and can serve the next one.
 */
#include "components/signature/TSignED.h"

#include "components/signature/SignatureError.h"
#include "components/signature/SignerDialogs.h"
#include "components/signature/zkrSSVCore.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

namespace signature {

TSignED::TSignED(QObject* AOwner)
    : QObject(AOwner)
    , FContainerInfo(std::make_unique<TContainerInfo>())
{
}

TSignED::~TSignED() = default;

QString TSignED::About() const
{
    return QStringLiteral("Подпись файлов и буферов сертификатом, выбранным пользователем");
}

void TSignED::setContainerNameAsContId(const QString& value)
{
    if (FContainerInfo && FContainerInfo->ContainerName != FContainerNameAsContId)
        FContainerInfo.reset();
    FContainerNameAsContId = value;
}

void TSignED::CheckSimpleSignVerify() const
{
    if (!SimpleSignVerify)
        throw ESignatureError(objectName() + QStringLiteral(": Не заданно свойство SimpleSignVerify "));
}

void TSignED::SigningTimerTimer()
{
    ++FSigningSeconds;
}

QWidget* TSignED::dialogOwner() const
{
    // A parent that is not a widget cannot own a dialog, so the active window is used; that may be
    // null, which leaves the dialog without an owner.
    if (auto* owner = qobject_cast<QWidget*>(parent()))
        return owner;
    return QApplication::activeWindow();
}

bool TSignED::SignBuffer(const QByteArray& msText, QByteArray& msSignature, TCertInfo& CertificateInfo,
    const QDateTime& dtSigningTime)
{
    CheckSimpleSignVerify();
    // Counts the whole seconds the user spends in the dialogs; stopped and freed on every path.
    auto* SigningTimer = new QTimer(this);
    SigningTimer->setObjectName(QStringLiteral("SigningTimer"));
    const auto freeTimer = qScopeGuard([SigningTimer] { delete SigningTimer; });
    // The count restarts for each call, so time spent in earlier dialogs is not added again.
    FSigningSeconds = 0;
    SigningTimer->setInterval(1000);
    connect(SigningTimer, &QTimer::timeout, this, &TSignED::SigningTimerTimer);
    // Ticks arrive while a dialog runs its own event loop. With a null time the timer stays idle.
    if (!dtSigningTime.isNull())
        SigningTimer->start();

    if (!SilentMode) {
        if (!ChooseSigner())
            return false;
        // ChooseSigner stores a record whenever it returns true, so the pointer can be
        // dereferenced here.
        if (FContainerInfo->IsPasswordSet && !AskContainerPassword(FContainerInfo->ContainerName))
            return false;
    }
    if (FContainerNameAsContId.trimmed().isEmpty())
        throw ESignatureError(QStringLiteral("Не задано имя контейнера."));
    // The setter may have dropped the record; a blank one is made so that the lookup below has
    // something to fill.
    if (!FContainerInfo)
        FContainerInfo = std::make_unique<TContainerInfo>();
    // After ChooseSigner both names are equal and the lookup is skipped. In silent mode a blank
    // record has an empty name, so it differs from the name that was set and is filled from the
    // core. Service identities are used as they are held.
    if (FContainerInfo->ProviderType != ServiceProviderType
        && FContainerNameAsContId != FContainerInfo->ContainerName)
        SimpleSignVerify->GetContainerInfo(
            FContainerNameAsContId, *FContainerInfo, FContainerInfo->ProviderType);

    SigningTimer->stop();
    // A time of 12:00:00 with 7 ticks is signed as 12:00:07; a null time is passed on as null.
    const QDateTime signingTime
        = dtSigningTime.isNull() ? QDateTime() : dtSigningTime.addSecs(FSigningSeconds);
    SimpleSignVerify->SignByCont(
        FContainerInfo.get(), Password, msText, msSignature, &CertificateInfo, signingTime);
    return true;
}

bool TSignED::SignFile(const QString& sFileName, QByteArray& msSignature, TCertInfo& CertificateInfo,
    const QDateTime& dtSigningTime)
{
    // Checked before the file is read, so a missing core is reported first. SignBuffer repeats the
    // check for direct callers.
    CheckSimpleSignVerify();
    QByteArray content;
    TSimpleSignVerify::LoadMemoryStreamFromFile(content, sFileName);
    return SignBuffer(content, msSignature, CertificateInfo, dtSigningTime);
}

bool TSignED::ChooseSigner()
{
    TContainerList list;
    SimpleSignVerify->GetContainerList(list, coListWithCert);
    if (list.isEmpty())
        throw ESignatureError(QStringLiteral(
            "Нет ни одного подходящего сертификата.\r\nЕсли у вас есть носитель ключевой информации, "
            "вставьте его "
            "в USB-порт компьютера.\r\nЕсли носителя нет, убедитесь, что CryptoService запущен и повторите "
            "операцию"));
    // A single certificate is taken without asking. Otherwise `names` follows the order of the
    // list, so the returned index fits both.
    qsizetype chosen = 0;
    if (list.size() > 1) {
        QStringList names;
        for (const TContainerListItem& item : std::as_const(list))
            names.append(item.Info.ProviderType == ServiceProviderType ? item.Info.ContainerName
                                                                       : item.Info.CertData().CertName);
        chosen = TChooseSignerForm::ShowChoice(dialogOwner(), names);
        // Cancelling returns before anything is assigned, so the earlier name and record stay.
        if (chosen < 0 || chosen >= list.size())
            return false;
    }
    // The name must be read first, because takeAt removes the entry and shifts those behind it.
    FContainerNameAsContId = list[chosen].Info.ContainerName;
    FContainerInfo = std::make_unique<TContainerInfo>(list.takeAt(chosen).Info);
    return true;
}

bool TSignED::AskContainerPassword(const QString& ContainerName)
{
    const std::optional<QString> entered = TEnterPasswordForm::ShowPassword(dialogOwner(),
        QStringLiteral("Введите пароль для доступа к контейнеру \"") + ContainerName + QLatin1Char('"'));
    // On cancel the previous Password is kept; a confirmed empty entry replaces it.
    if (!entered)
        return false;
    Password = *entered;
    return true;
}

} // namespace signature
