#pragma once

#include <QString>

class QWidget;
class Tdata_Mod;
struct SessionState;

// The connect sequence up to the exchange's notices: the connection settings of the program ini file,
// the location of the services, the version check, sign-in, both channels pointed at the exchange
// and the notices shown. It writes the proxy triple and the signed-in user into the session state.
class ExchangeConnect {
public:
    // Boxes that advise the user have boxParent as their parent.
    ExchangeConnect(
        SessionState& session, Tdata_Mod& data, const QString& programIniFile, QWidget* boxParent);

    // True when signed in with both channels pointed at the exchange; false when the program was
    // asked to end. Throws CommandAborted when it ends the connect command early.
    bool ConnectToExchange();

private:
    bool CheckVersionAndLogin();
    void LocateServices();
    void ReadConnectionSettings();

    SessionState& m_session;
    Tdata_Mod& m_data;
    QString m_programIniFile;
    QWidget* m_boxParent;
};
