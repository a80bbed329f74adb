#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class LotInfoPanel;
class QToolButton;
class Tdata_Mod;
struct SessionState;

// The focused lot of a bid view as the lot information asks for it.
struct LotInfoSubject {
    bool focused = false;
    bool collapsedParent = false; // a lot with sub-lots, collapsed
    QVariant idGood;
    QVariant precision;
    int analog = 0; // "ANALOG" while the analog column is shown, else 0
    int session = 0;
    bool fromArchive = false;
    bool sessionType4 = false;
};

// The button "Подробнее о заявке" of a bid view and the lot information panel it opens for the
// focused lot; the panel follows the focus while the button is down.
class LotInfoToggle : public QObject {
    Q_OBJECT
public:
    // subject says what is focused now.
    LotInfoToggle(QToolButton& button, LotInfoPanel& panel, Tdata_Mod& data, const SessionState& session,
        std::function<LotInfoSubject()> subject);

    // A first page is asked for: the button released, the participant list not offered.
    void release();
    // The view kind concerns the user's own or a participant's bids: the participant list is shown.
    void offerParticipant() { iShowVgPanel = 1; }
    // Another row of the bid tree was focused.
    void focusedNodeChanged();

private:
    void btnInfoClick();
    void ShowLotInfo();
    void FillLotInfo(const LotInfoSubject& lot);
    void FillParticipantInfo(const LotInfoSubject& lot);
    void hideLotInfo();

    LotInfoPanel& Panel4;
    Tdata_Mod& m_data;
    const SessionState& m_session;
    std::function<LotInfoSubject()> m_subject;
    QToolButton* btnInfo = nullptr;
    int iBtnInfoPressed = 0;
    int iShowVgPanel = 0;
    QString gsNameOkrb;
};
