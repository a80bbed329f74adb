/*
 * Drives an update as a chain of callbacks: a click starts the download worker, its result starts
 * the installer worker, and that one's success restarts the program and closes the window.
 * m_installerFile carries the downloaded file from one stage to the next. The state lies in the
 * controls as much as in the fields: the text of btExit decides whether a click leaves or aborts,
 * and m_installing blocks closing. Each way out of an attempt has to put the buttons, the progress
 * bar and the log into the state the next step expects.
 */
#include "updater/unMain.h"

#include "components/common/WorkerLink.h"
#include "platform/Settings.h"
#include "updater/InstallerRun.h"
#include "updater/ProgramRestart.h"
#include "updater/unThreadDownload.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <limits>

namespace {

// The size is in pixels, not points, because the controls are placed at fixed pixel positions and
// the text must keep its proportion to them.
QFont tahoma(bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setBold(bold);
    return font;
}

QLabel* label(QWidget* parent, const char* name, int x, int y, bool value)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText); // the versions are the exchange's texts
    l->setFont(tahoma(true));
    l->move(x, y);
    if (value)
        l->setStyleSheet(QStringLiteral("color: blue"));
    return l;
}

// A label sized to its whole text.
void showText(QLabel* label, const QString& text)
{
    label->setText(text);
    // No layout manages these labels, so without this a label would keep its former size and cut
    // off a longer text.
    label->adjustSize();
}

QPushButton* button(QWidget* parent, const char* name, int x)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, 4, 81, 29);
    return b;
}

// The logo and window icon: an arrow into a tray.
QPixmap logo(int width, int height)
{
    QPixmap pixmap(width, height);
    // A new pixmap has undefined content; the fill also keeps the corners outside the rounded
    // square transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(70, 130, 220));
    gradient.setColorAt(1, QColor(20, 60, 150));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(4, 4, width - 8, height - 8), 14, 14);
    painter.setPen(QPen(Qt::white, width / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The arrow and the tray are fractions of the size, so they scale with it: at 108 by 97 the
    // shaft runs down x = 54 from about y = 19 to y = 60, where the two strokes of the head meet
    // it.
    const qreal cx = width / 2.0;
    painter.drawLine(QPointF(cx, height * 0.2), QPointF(cx, height * 0.62));
    painter.drawPolyline(QPolygonF {
        { cx - width * 0.17, height * 0.45 }, { cx, height * 0.62 }, { cx + width * 0.17, height * 0.45 } });
    painter.drawPolyline(QPolygonF { { width * 0.22, height * 0.62 }, { width * 0.22, height * 0.78 },
        { width * 0.78, height * 0.78 }, { width * 0.78, height * 0.62 } });
    return pixmap;
}

} // namespace

// The initialisers depend on the order of the fields in the class: m_texts reads the language from
// m_parameters, which therefore has to be declared before it. The arguments are moved from, so the
// body uses the members only. Both links are children of the window and go with it.
TfmMain::TfmMain(UpdaterCommandLine parameters, UpdaterFolders folders, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
    , m_parameters(std::move(parameters))
    , m_folders(std::move(folders))
    , m_texts(UpdaterTexts::forLanguage(m_parameters.Language))
    , Downloader(new components::WorkerLink(this))
    , m_installerRun(new components::WorkerLink(this))
{
    setObjectName(QStringLiteral("fmMain"));
    // Comes before the texts: ApplyTexts and showText use the labels and buttons created here, and
    // the centring below needs the fixed size.
    buildControls();
    ApplyTexts();
    setWindowTitle(m_texts.sCaption + m_parameters.ModuleName);
    showText(lblCurVersionValue, m_parameters.CurVersion);
    showText(lblActVersionValue, m_parameters.ActVersion);
    // Centres the window in the area left free by task bars. With 1920 by 1040 available at the
    // origin the centres are (959, 519) and (210, 93), so the window moves to (749, 426). Without
    // a screen it stays where the system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfmMain::~TfmMain()
{
    // A download still running is asked to stop; quitting waits for it a bounded time.
    Downloader->stop();
}

// btUpdateClick copies the values into its request, so a change counts from the next attempt on
// and leaves a running download alone.
void TfmMain::setDownloadTimeouts(int connectTimeoutMs, int readTimeoutMs)
{
    m_connectTimeoutMs = connectTimeoutMs;
    m_readTimeoutMs = readTimeoutMs;
}

void TfmMain::buildControls()
{
    setFixedSize(422, 188);
    setFont(tahoma());
    const QPixmap picture = logo(108, 97);
    setWindowIcon(QIcon(picture));

    // The frame covers the whole window and is the parent of the other controls; their coordinates
    // are relative to it.
    auto* pnApp = new QFrame(this);
    pnApp->setObjectName(QStringLiteral("pnApp"));
    pnApp->setFrameShape(QFrame::Box);
    pnApp->setLineWidth(1);
    pnApp->setGeometry(0, 0, 422, 188);

    lblCurVersion = label(pnApp, "lblCurVersion", 16, 6, false);
    lblCurVersionValue = label(pnApp, "lblCurVersionValue", 190, 6, true);
    lblActVersion = label(pnApp, "lblActVersion", 16, 43, false);
    lblActVersionValue = label(pnApp, "lblActVersionValue", 190, 43, true);

    imLogo = new QLabel(pnApp);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setGeometry(303, 6, 108, 97);
    imLogo->setPixmap(picture);

    prbDownload = new QProgressBar(pnApp);
    prbDownload->setObjectName(QStringLiteral("prbDownload"));
    prbDownload->setGeometry(16, 79, 265, 17);
    prbDownload->setTextVisible(false);
    prbDownload->hide();

    auto* panel1 = new QFrame(pnApp);
    panel1->setObjectName(QStringLiteral("Panel1"));
    // Stacked from the bottom inside the one-pixel frame: the panel starts at 188 - 20 - 39 - 1 =
    // 128 and ends at 167, where the status bar begins. A change to either height has to be made
    // in both places.
    panel1->setGeometry(1, 188 - 20 - 39 - 1, 420, 39);
    btUpdate = button(panel1, "btUpdate", 15);
    btExit = button(panel1, "btExit", 329);

    stbState = new QStatusBar(pnApp);
    stbState->setObjectName(QStringLiteral("stbState"));
    stbState->setGeometry(1, 188 - 20 - 1, 420, 20);
    stbState->setSizeGripEnabled(false);

    connect(btUpdate, &QPushButton::clicked, this, &TfmMain::btUpdateClick);
    connect(btExit, &QPushButton::clicked, this, &TfmMain::btExitClick);
}

void TfmMain::ApplyTexts()
{
    showText(lblCurVersion, m_texts.sCurVersion);
    showText(lblActVersion, m_texts.sActVersion);
    btExit->setText(m_texts.sExit);
    btUpdate->setText(m_texts.sUpdate);
}

void TfmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    btUpdate->setFocus();
}

void TfmMain::closeEvent(QCloseEvent* event)
{
    // The installer is running into the program folder: leaving now would not stop it.
    if (m_installing)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

void TfmMain::boxSystemModal(const QString& text, platform::MsgIcon icon)
{
    platform::MessageBox::showSystemModal(text, windowTitle(), icon);
}

// Only joins the path; whether the file exists is left to the caller.
QString TfmMain::programFolderFile(const QString& name) const
{
    return QDir(m_parameters.InitialDir).filePath(name);
}

void TfmMain::btUpdateClick()
{
    // Disabled before anything else, so a second click cannot start another attempt beside this
    // one.
    btUpdate->setEnabled(false);
    if (!LogFile.checkWriteAccess(m_parameters.InitialDir)) {
        boxSystemModal(m_texts.sNoRights, platform::MsgIcon::Information);
        LogFile.write(m_texts.sNoRights);
        LogFile.close();
        close();
        return;
    }
    stbState->showMessage(m_texts.sDownloading);
    // An empty range makes the bar a moving one; it stays so until the Begin report brings the
    // size.
    prbDownload->setRange(0, 0);
    prbDownload->setValue(0);
    prbDownload->show();

    // Each attempt downloads into a file of its own, so a stopped attempt that is still letting
    // go cannot touch what a later attempt verifies and runs.
    ++m_attempt;
    DownloadRequest request;
    request.url = m_parameters.DownloadURL;
    // With the module name "abc" the second attempt writes "abc.2.download".
    request.targetFile
        = QDir(m_folders.documents)
              .filePath(QStringLiteral("%1.%2.download").arg(m_parameters.ModuleName).arg(m_attempt));
    request.proxyHost = m_parameters.ProxyServer;
    request.proxyPort = m_parameters.ProxyPort;
    request.proxyUser = m_parameters.ProxyUser;
    request.proxyPass = m_parameters.ProxyPass;
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.readTimeoutMs = m_readTimeoutMs;
    request.sizeBound = platform::Settings::int64(platform::Setting::DownloadBound);
    // Kept beyond this method: install() hands this path to the installer, and installed() and
    // notInstalled() delete the file.
    m_installerFile = request.targetFile;
    // This is also a change of state: from here on btExitClick takes a click as an abort.
    btExit->setText(m_texts.sAbort);
    // A true result leads to install(), a false one means that the target file could not be
    // created, and a transfer that broke off arrives as a failure. A stopped download calls none
    // of the three.
    Downloader->start(
        std::make_unique<TThreadDownload>(request),
        [this](const bool& downloadOK) { DownloadTerminated(downloadOK); },
        [this](const components::WorkerFailure& failure) { downloadFailed(failure); },
        [this](const DownloadProgress& progress) { downloadProgress(progress); });
    LogFile.write(m_texts.sDownloadStarted);
}

void TfmMain::btExitClick()
{
    // The button's own text is the only record of whether a download is running, so code that
    // starts or ends one must set it. During the installation the button is disabled and no click
    // gets here.
    if (btExit->text() == m_texts.sExit) {
        close();
        return;
    }
    // From now on everything this download still sends is ignored.
    Downloader->stop();
    // The file needs no clean-up here, because the stopped worker removes its own. finishAttempt()
    // is not used, since it would wipe the message about the interruption.
    prbDownload->hide();
    stbState->showMessage(m_texts.sInstallAborted);
    btExit->setText(m_texts.sExit);
    btUpdate->setEnabled(true);
    LogFile.close();
}

// Begin sets the scale of the bar and Work moves it; both divide by m_progressDivisor, so Begin
// has to come first.
void TfmMain::downloadProgress(const DownloadProgress& progress)
{
    if (progress.kind == DownloadProgress::Kind::Begin) {
        if (progress.value < 0) {
            prbDownload->setRange(0, 0); // size unknown: a busy bar
            m_progressDivisor = 1;
            return;
        }
        // The bar counts in int; very large downloads are shown in coarser steps.
        m_progressDivisor = progress.value / std::numeric_limits<int>::max() + 1;
        // For 3000000000 bytes the divisor is 3000000000 / 2147483647 + 1 = 2 and the maximum
        // 1500000000. The quotient stays within int for every size, and small downloads keep the
        // divisor 1.
        prbDownload->setRange(0, static_cast<int>(progress.value / m_progressDivisor));
        prbDownload->setValue(0);
        return;
    }
    // A moving bar has no scale; setting a value would mean nothing.
    if (prbDownload->maximum() == 0)
        return;
    // Capped because more bytes can arrive than were announced, and QProgressBar ignores a value
    // above its maximum.
    prbDownload->setValue(
        static_cast<int>(qMin<qint64>(progress.value / m_progressDivisor, prbDownload->maximum())));
}

// Update is enabled again only after the message box call, so no new attempt begins while the
// failure is being reported. The next click downloads from the start into a new file.
void TfmMain::downloadFailed(const components::WorkerFailure& failure)
{
    Q_UNUSED(failure); // the worker logged its reason; the user gets the fixed text
    LogFile.write(m_texts.sDownloadErrorLog);
    LogFile.close();
    // A bar with a known size drops back to empty; a moving one is left to
    // stopProgressAnimation().
    if (prbDownload->maximum() > 0)
        prbDownload->setValue(0);
    boxSystemModal(m_texts.sDownloadErrorBox, platform::MsgIcon::Error);
    stopProgressAnimation();
    finishAttempt();
    btUpdate->setEnabled(true);
    prbDownload->hide();
}

void TfmMain::DownloadTerminated(bool downloadOK)
{
    stopProgressAnimation();
    if (downloadOK)
        install();
    else
        finishAttempt();
}

// Any range that is not empty stops the movement. A bar with a real scale is left as it is, so a
// finished download still shows full.
void TfmMain::stopProgressAnimation()
{
    if (prbDownload->maximum() == 0)
        prbDownload->setRange(0, 1);
}

// Clears the status bar as well, so a message meant to last must not be set before this call.
void TfmMain::finishAttempt()
{
    stbState->showMessage(QString());
    btExit->setText(m_texts.sExit);
}

// Returns as soon as the worker is started; the outcome arrives in installed() or notInstalled().
// Update needs no disabling, as it has been disabled since the click.
void TfmMain::install()
{
    LogFile.write(m_texts.sDownloadCompleted);
    LogFile.write(m_texts.sInstallStarted);
    stbState->showMessage(m_texts.sInstalling);
    // The window stays drawn and movable while the installer runs, but offers nothing to press.
    m_installing = true;
    btExit->setEnabled(false);
    InstallerJob job;
    job.downloadedFile = m_installerFile;
    job.installerName = m_parameters.ModuleName;
    job.programFolder = m_parameters.InitialDir;
    job.cacheFolder = m_folders.cache;
    job.trustFolder = platform::Settings::string(platform::Setting::InstallerTrustFolder);
    job.timeoutMs = platform::Settings::integer(platform::Setting::InstallerTimeoutMs);
    // The value of the result is ignored: a run that ends without a failure counts as installed.
    m_installerRun->start(
        std::make_unique<InstallerRun>(job), [this](const bool&) { installed(); },
        [this](const components::WorkerFailure& failure) { notInstalled(failure); });
}

// The log is closed but not deleted, so the record of a failed installation remains in place.
void TfmMain::notInstalled(const components::WorkerFailure& failure)
{
    m_installing = false;
    btExit->setEnabled(true);
    QFile::remove(m_installerFile);
    qWarning("Novex: %s", qPrintable(failure.message));
    LogFile.write(m_texts.sInstallError);
    LogFile.close();
    stbState->showMessage(m_texts.sInstallError + QStringLiteral("..."));
    boxSystemModal(m_texts.sNotInstalled, platform::MsgIcon::Error);
    finishAttempt(); // Update stays disabled: only Exit remains
}

void TfmMain::installed()
{
    // Has to be reset before close() below, which closeEvent would otherwise ignore, leaving the
    // window open.
    m_installing = false;
    btExit->setEnabled(true);
    QFile::remove(m_installerFile);
    LogFile.write(m_texts.sInstallCompleted);
    stbState->showMessage(m_texts.sInstallCompleted + QStringLiteral("..."));
    boxSystemModal(m_texts.sInstallCompleted, platform::MsgIcon::Information);
    // The log is closed before RemoveLeftovers() deletes it, since an open file cannot be deleted
    // on every platform.
    LogFile.close();
    RemoveLeftovers();
    QString reason;
    // The module name doubles as the name of the program's file. If the start fails, the update
    // still counts as done: the reason is only logged and the window closes.
    if (!restartProgram(programFolderFile(m_parameters.ModuleName), &reason))
        qWarning("Novex: %s", qPrintable(reason));
    close();
}

// Called after a successful installation only.
void TfmMain::RemoveLeftovers()
{
    // Failures are of no consequence: the files are only leftovers.
    QFile::remove(programFolderFile(QStringLiteral("Novex")));
    QFile::remove(programFolderFile(UpdateLog::fileName()));
}
