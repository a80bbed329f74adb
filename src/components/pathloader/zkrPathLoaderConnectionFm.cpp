#include "components/pathloader/zkrPathLoaderConnectionFm.h"

#include "components/common/WorkerLink.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace pathloader {

TfmPathLoaderConnection::TfmPathLoaderConnection(QWidget* parent)
    : QDialog(parent)
    , lblStatus(new QLabel(this))
    , btnAbort(new QPushButton(QStringLiteral("Прервать"), this))
    , btnTryAgain(new QPushButton(QStringLiteral("Попробовать снова"), this))
    , tmrDelay(new QTimer(this))
    , m_workers(new components::WorkerLink(this))
{
    setObjectName(QStringLiteral("fmPathLoaderConnection"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnTryAgain->setObjectName(QStringLiteral("btnTryAgain"));
    btnAbort->setAutoDefault(false);
    btnTryAgain->setAutoDefault(false);
    tmrDelay->setObjectName(QStringLiteral("tmrDelay"));
    tmrDelay->setSingleShot(false);
    tmrDelay->setInterval(100);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblStatus);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    actions->addWidget(btnAbort);
    actions->addWidget(btnTryAgain);
    actions->addStretch();
    layout->addLayout(actions);
    resize(420, 120);

    connect(tmrDelay, &QTimer::timeout, this, &TfmPathLoaderConnection::tmrDelayTimer);
    connect(btnAbort, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnAbortClick);
    connect(btnTryAgain, &QPushButton::clicked, this, &TfmPathLoaderConnection::btnTryAgainClick);
    ClearResults();
}

TfmPathLoaderConnection::~TfmPathLoaderConnection() = default;

bool TfmPathLoaderConnection::InProcess() const
{
    return m_workers->inProcess();
}

void TfmPathLoaderConnection::ClearResults()
{
    FMenuList.clear();
    FPathList.clear();
    FErrorMessage.clear();
    FErrorCode = 0;
}

PathLoaderInputs TfmPathLoaderConnection::GetData() const
{
    return { FPathLoaderURL, FProxy, FSoftwareID, FMenuID };
}

void TfmPathLoaderConnection::StartConnection()
{
    ClearResults();
    m_workers->start(
        std::make_unique<TPathLoaderThread>(GetData()),
        [this](const PathLoaderReplyTexts& reply) { SendData(reply); },
        [this](const components::WorkerFailure& failure) { SendError(failure); });
}

void TfmPathLoaderConnection::StopConnection()
{
    m_workers->detach();
}

void TfmPathLoaderConnection::SendData(const PathLoaderReplyTexts& reply)
{
    FMenuList = reply.menuList;
    FPathList = reply.pathList;
    accept();
}

void TfmPathLoaderConnection::SendError(const components::WorkerFailure& failure)
{
    FErrorCode = failure.code;
    FErrorMessage = components::withStatusCode(failure);
    SetShowMode(smError);
}

void TfmPathLoaderConnection::SetShowMode(TShowMode mode)
{
    FShowMode = mode;
    btnAbort->setVisible(mode == smConnecting);
    btnTryAgain->setVisible(mode != smConnecting);
    switch (mode) {
    case smConnecting: lblStatus->setText(QStringLiteral("Идет соединение с ЗОКР")); break;
    case smAborted: lblStatus->setText(QStringLiteral("Соединение прервано пользователем")); break;
    case smError:
        lblStatus->setText(FErrorCode == -1 ? QStringLiteral("Ошибка обработки запроса на подключение")
                                            : QStringLiteral("Ошибка соединения"));
        break;
    }
}

void TfmPathLoaderConnection::tmrDelayTimer()
{
    tmrDelay->stop();
    StartConnection();
}

void TfmPathLoaderConnection::btnAbortClick()
{
    tmrDelay->stop();
    if (InProcess())
        StopConnection();
    SetShowMode(smAborted);
}

void TfmPathLoaderConnection::btnTryAgainClick()
{
    SetShowMode(smConnecting);
    StartConnection();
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
    menu.clear();
    paths.clear();
    errorMessage.clear();

    TfmPathLoaderConnection dialog;
    dialog.setWindowTitle(caption);
    dialog.FAllowSetProxy = allowSetProxy;
    dialog.FSoftwareID = softwareId;
    dialog.FMenuID = menuId;
    dialog.FPathLoaderURL = urlText;
    dialog.FProxy = proxy;
    dialog.SetShowMode(TfmPathLoaderConnection::smConnecting);
    dialog.tmrDelay->setInterval(allowSetProxy && delaySeconds > 0 ? delaySeconds * 1000 : 100);
    dialog.tmrDelay->start();

    if (dialog.exec() == QDialog::Accepted) {
        menu = dialog.FMenuList;
        paths = dialog.FPathList;
        proxy = dialog.FProxy;
        return true;
    }
    if (dialog.showMode() == TfmPathLoaderConnection::smError)
        errorMessage = dialog.FErrorMessage;
    return false;
}

} // namespace pathloader
