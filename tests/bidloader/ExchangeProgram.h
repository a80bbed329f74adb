#pragma once

// The program against the fake exchange, as a user meets it: a private home, the program's ini file
// pointing at the exchange's service locator, the long-lived windows, and the connect command with
// its dialogs driven the way a user drives them. Tests of later steps start from connect() —
// "signed in as trader T of firm F with session key K" through the real sign-in.
#include "bidloader/mainwindow/ProgramStart.h"
#include "fakes/exchange/ExchangeFixture.h"
#include "fakes/exchange/FakeExchange.h"
#include "fakes/idcard/FakeCardReader.h"
#include "support/ModalDialogDriver.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

#include <QString>

#include <functional>
#include <memory>

class Tmain_Form;

class ExchangeProgram {
public:
    // Users of the exchange's test scenario ("connect-test.json").
    struct Account {
        QString user;
        QString password;
    };
    // Trader 77 of the broker firm 2, role 1, session key "DEMO-SESSION-KEY".
    static Account broker();
    // Trader 77 of firm 3 (not a broker), role 2, session key "TEST-KEY-3".
    static Account trader();

    explicit ExchangeProgram(const QString& scenarioName = QStringLiteral("connect-test.json"));
    ~ExchangeProgram();
    ExchangeProgram(const ExchangeProgram&) = delete;
    ExchangeProgram& operator=(const ExchangeProgram&) = delete;

    fakeexchange::FakeExchange& exchange() { return *m_exchange; }
    testsupport::TempFolder& home() { return m_home; }

    // "Harvella.ini" of the program: by default plain HTTP to the exchange's locator, no proxy.
    QString programIniFile() const;
    void writeProgramIni(const QString& text);
    // The [PathLoader] section that points at this exchange's locator, with these extra lines.
    QString locatorSection(const QString& extraLines = {}) const;
    // The exchange's base address and its locator address.
    QString baseAddress() const;
    QString locatorAddress() const;

    // Makes the program's windows (data module first) and shows the main window, one of the
    // factory's making when one is given.
    Tmain_Form& start(const ProgramWindows::MainFormFactory& makeMainForm = {});
    // The same with a main window of class Form (a Tmain_Form made from the session state, the data
    // module and the ini file).
    template<class Form> Form& startWith()
    {
        return static_cast<Form&>(start([](SessionState& session, Tdata_Mod& data, const QString& ini) {
            return std::unique_ptr<Tmain_Form>(new Form(session, data, ini));
        }));
    }
    Tmain_Form& form();
    Tdata_Mod& dataModule() { return m_windows->dataModule(); }
    // The program's window set, once started.
    ProgramWindows& windows() { return *m_windows; }

    // How often the program asked to end.
    int terminateRequests() const { return m_terminateRequests; }

    // Makes the exchange's next password sign-in grant this trader, firm and role (session key
    // "TEST-KEY-3"), whoever signs in.
    static void grantNextSignIn(fakeexchange::FakeExchange& exchange, int trader, int firm, int role);

    // Drives the sign-in dialog: the password method with these credentials.
    static testsupport::ModalDialogDriver signInDriver(const Account& account);
    // Closes the notice window, noting its text.
    static testsupport::ModalDialogDriver noticeDriver(QString* shownText = nullptr);

    const SessionState& session() const { return m_windows->session(); }

    // Starts the program when it has not been started and connects by the menu item, signing in as
    // `account`; the notices are closed. Fails the test unless it ends connected.
    void connect(const Account& account = broker());

    // The PIN of the broker's key in the program's key store.
    static QString brokerPin();
    // The same, signing in as the broker by a certificate: the key store of the program's home holds
    // the container "broker", its key encrypted with brokerPin(), its certificate issued by an
    // authority the exchange trusts for the broker's session.
    void connectByCertificate();
    // The same, signing in as the broker by the identity card: a card reader on this machine whose
    // card holds a certificate of that authority.
    void connectByIdCard();
    // The card reader of connectByIdCard(), once it ran.
    fakes::FakeCardReader& cardReader() { return *m_cardReader; }

    // The names of the calls the exchange received, in order ("IPathLoaderSrv.GetDllPathAndMenu",
    // "IAppServerSOAP.firm_name_OP" for a dataset provider).
    QStringList callNames() const;

private:
    // The authority the exchange trusts to sign in the broker, once asked for.
    const testsupport::TestCa& brokerAuthority();
    void connectWith(testsupport::ModalDialogDriver signIn);

    testsupport::TempFolder m_home;
    fakeexchange::ExchangeFixture m_exchange;
    std::unique_ptr<ProgramWindows> m_windows;
    int m_terminateRequests = 0;
    std::unique_ptr<testsupport::TestCa> m_brokerAuthority;
    std::unique_ptr<fakes::FakeCardReader> m_cardReader;
};
