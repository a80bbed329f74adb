#pragma once

#include <QGroupBox>

class DropDownCombo;
class QLabel;
class Tdata_Mod;
struct SessionState;

// The session panel of the main window: the look-up of the current sessions and the values of the
// session chosen (number, start, stage, the exchange's date). A choice is written into the session
// state and told by sessionChosen; the panel's values show until the choice is emptied.
class SessionChoice : public QGroupBox {
    Q_OBJECT
public:
    SessionChoice(SessionState& session, Tdata_Mod& data, QWidget* parent);

    // After sign-in the look-up offers the sessions.
    void offerSessions();
    // The session taken stays chosen: neither keys nor the wheel change it until the list opens.
    void holdChoice();
    // A session was chosen at least once: its number shows.
    bool hasSessionNumber() const;
    // The panel shows the values of a chosen session (not emptied since).
    bool showsSession() const;
    // Chooses the current session of that number as a pick in the look-up would. Throws
    // platform::UserError when the exchange does not offer it.
    void chooseSession(int idSession);

signals:
    // The user picked another item of the look-up; it is taken when the list closes.
    void choiceChanging();
    // A session was taken: the session state holds its values.
    void sessionChosen();
    // The look-up was emptied: no session is chosen.
    void choiceCleared();

private:
    void cxLookupComboBox1PropertiesInitPopup();
    void name_session_LookComboPropertiesEditValueChanged();
    void cxLookupComboBox1PropertiesCloseUp();
    void fillSessionLookup();
    void takeSessionValues();

    SessionState& m_session;
    Tdata_Mod& m_data;
    DropDownCombo* name_session_LookCombo = nullptr;
    QLabel* number_ses_Label = nullptr;
    QLabel* time_session_Label = nullptr;
    QLabel* stage_session_Label = nullptr;
    QLabel* cur_date_Label = nullptr;
    int NameSessionLookComboChanged = 0;
};
