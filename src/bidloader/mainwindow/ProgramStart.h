#pragma once

#include "bidloader/session/SessionState.h"

#include <QString>

#include <functional>
#include <memory>

class ConsigneeStore;
class TMultySessionsForm;
class Tdata_Mod;
class ConsigneeWorkbooks;
class TfirmsCargo;
class Tmain_Form;
class TseekOverSess_Form;

// The process-wide settings made before anything else: the Russian locale, the number and date
// formats, the local lot counter, and the wait cursor around calls that block the window.
void prepareProcess();

// The application object's program-wide look, before the first window: the program's name, its
// style and the interface font as every window's font.
void prepareApplication();

// The program's ini file: "Harvella.ini" in the program's folder.
QString programIniFile();
// Takes the configurable values of the program's ini file; a missing file keeps the defaults.
// Needs the application object (the program's folder).
void loadProgramSettings();

// The whole program: the process-wide settings, the application, the program's settings and its
// windows, the main window shown maximised, then the message loop, whose exit code it returns.
// beforeShow, when given, gets the main window once it is made, just before it is first shown.
int runProgram(int& argc, char* argv[], const std::function<void(Tmain_Form&)>& beforeShow = {});

// The windows that live from start-up to the end of the program, made in their fixed order: the
// data module, the main window (the program's main window), the batch-send, search and consignee
// windows. The data module and the main window are handed to the windows that use them, the
// batch-send, search and consignee windows to the main window. The consignees chosen for the lots
// live beside the data module, from start to end.
class ProgramWindows {
public:
    using MainFormFactory
        = std::function<std::unique_ptr<Tmain_Form>(SessionState&, Tdata_Mod&, const QString&)>;

    // The main window's connect command reads the connection settings from programIniFile.
    explicit ProgramWindows(const QString& programIniFile = ::programIniFile());
    // The same set with a main window of the factory's making (given the set's session state, its
    // data module and the ini file).
    ProgramWindows(const QString& programIniFile, const MainFormFactory& makeMainForm);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    Tmain_Form& mainForm() const { return *m_mainForm; }
    Tdata_Mod& dataModule() const { return *m_dataMod; }
    TMultySessionsForm& multySessionsForm() const { return *m_multySessionsForm; }
    TseekOverSess_Form& seekOverSessForm() const { return *m_seekOverSessForm; }
    // The consignee window, made on the first call.
    TfirmsCargo& firmsCargoForm();
    // The consignees chosen for the lots of the bid-entry forms.
    ConsigneeStore& consignees() const { return *m_consignees; }
    // The signed-in user, the chosen session and client, as the windows of the set share them.
    const SessionState& session() const { return m_session; }

private:
    // What the batch-send window's "Подать" does for each ticked session: the batch of the
    // bid-entry form on show sent to that session; the text of the send comes back.
    QString sendBatchToSession(int idSession);

    SessionState m_session;
    std::unique_ptr<Tdata_Mod> m_dataMod;
    std::unique_ptr<ConsigneeStore> m_consignees;
    std::unique_ptr<Tmain_Form> m_mainForm;
    std::unique_ptr<TMultySessionsForm> m_multySessionsForm;
    std::unique_ptr<TseekOverSess_Form> m_seekOverSessForm;
    std::unique_ptr<ConsigneeWorkbooks> m_consigneeWorkbooks;
    std::unique_ptr<TfirmsCargo> m_firmsCargo;
};
