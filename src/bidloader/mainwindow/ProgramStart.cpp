#include "bidloader/mainwindow/ProgramStart.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/ConsigneeWorkbookFiles.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/look/ToolBarIcons.h"
#include "bidloader/mainwindow/EditPageCommands.h"
#include "bidloader/mainwindow/MultySessionsUnit.h"
#include "bidloader/mainwindow/SeekOverSess.h"
#include "bidloader/mainwindow/main_Form.h"
#include "components/common/WaitCursor.h"
#include "platform/FormatSettings.h"
#include "platform/Settings.h"
#include "platform/SpecialFolders.h"
#include "platform/gui/InterfaceFont.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QScreen>

void prepareProcess()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    platform::FormatSettings::installDefaults();
    iNodeCounter = 1;
    components::WaitCursor::install();
}

QString programIniFile()
{
    return QDir(platform::SpecialFolders::programFolder()).filePath(QStringLiteral("Harvella.ini"));
}

void prepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("Harvella"));
    QApplication::setStyle(new BakedIconStyle(QApplication::style()->name()));
    // Made the application's font before the first window, the interface font is also the one a
    // widget lays its text out in before it takes its parent's: no other face is loaded for that.
    QApplication::setFont(platform::interfaceFont(8));
}

void loadProgramSettings()
{
    platform::Settings::load(programIniFile());
}

int runProgram(int& argc, char* argv[], const std::function<void(Tmain_Form&)>& beforeShow)
{
    prepareProcess();
    QApplication app(argc, argv);
    prepareApplication();
    loadProgramSettings();
    ProgramWindows windows;
    Tmain_Form& mainForm = windows.mainForm();
    if (beforeShow)
        beforeShow(mainForm);
    // Where no window manager maximises windows, the screen's free area is the same size.
    mainForm.setGeometry(mainForm.screen()->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}

ProgramWindows::ProgramWindows(const QString& programIniFile)
    : ProgramWindows(programIniFile, [](SessionState& session, Tdata_Mod& data, const QString& ini) {
        return std::make_unique<Tmain_Form>(session, data, ini);
    })
{
}

ProgramWindows::ProgramWindows(const QString& programIniFile, const MainFormFactory& makeMainForm)
{
    m_dataMod = std::make_unique<Tdata_Mod>();
    m_consignees = std::make_unique<ConsigneeStore>();
    m_mainForm = makeMainForm(m_session, *m_dataMod, programIniFile);
    // Owned by the main window, on which it is centred when the batch command shows it.
    m_multySessionsForm = std::make_unique<TMultySessionsForm>(
        *m_dataMod, [this](int idSession) { return sendBatchToSession(idSession); }, m_mainForm.get());
    m_seekOverSessForm = std::make_unique<TseekOverSess_Form>(*m_dataMod);
    m_seekOverSessForm->setSessionChoice([mainForm = m_mainForm.get()](int iIdNaprav, int iIdSession,
                                             const QString& sNameGood, const QString& sNameSession) {
        mainForm->sessSelect(iIdNaprav, iIdSession, sNameGood, sNameSession);
    });
    m_consigneeWorkbooks = std::make_unique<ConsigneeWorkbookFiles>();
    m_mainForm->attachCommandWindows(*m_multySessionsForm, *m_seekOverSessForm);
    m_mainForm->editCommands().attachConsigneeWindow(
        [this]() -> TfirmsCargo& { return firmsCargoForm(); }, *m_consignees);
}

TfirmsCargo& ProgramWindows::firmsCargoForm()
{
    // Made when first asked: a session may never open it, and its two lists would cost the main
    // window's first paint. Shown over the main window, centred on it.
    if (!m_firmsCargo) {
        m_firmsCargo = std::make_unique<TfirmsCargo>(*m_consignees, *m_dataMod, m_session, m_mainForm.get());
        m_firmsCargo->setWorkbooks(m_consigneeWorkbooks.get());
    }
    return *m_firmsCargo;
}

QString ProgramWindows::sendBatchToSession(int idSession)
{
    TMultySessionsForm& batchSend = *m_multySessionsForm;
    return m_mainForm->editCommands().SendBidsPacketMain(
        idSession, [&batchSend](const QString& line) { batchSend.AppendLog(line); });
}

ProgramWindows::~ProgramWindows()
{
    // The windows go in the reverse order of their making.
    m_firmsCargo.reset();
    m_consigneeWorkbooks.reset();
    m_seekOverSessForm.reset();
    m_multySessionsForm.reset();
    m_mainForm.reset();
    m_consignees.reset();
    m_dataMod.reset();
}
