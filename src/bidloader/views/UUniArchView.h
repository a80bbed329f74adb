#pragma once

#include "bidloader/views/UUniView.h"

class DropDownCombo;
class QLabel;
class QStandardItemModel;

// The bids of a past session on the archive page: the current-bids view with its own choice of an
// archive session, the archive flag on every request and the session type of the chosen archive
// session.
class TUniArchView : public TUniView {
    Q_OBJECT
public:
    explicit TUniArchView(const WindowContext& context, QWidget* parent = nullptr);
    TUniArchView(
        int bidType, int typeMarket, int clientGrid, const WindowContext& context, QWidget* parent = nullptr);

    // Page 1 of the chosen archive session; the session given is not used. Without a chosen archive
    // session only a warning is shown.
    void GetFirstPage(int id_session, int id_trader) override;
    // As the base, and the archive source of the focused lot for editing it: "GOODS_ORIGINAL" for
    // an analog lot of a type-4 session, "OFF" otherwise.
    void GetLotIdGoods(QString& sIdGood, QString& sAddGood, QString& sIsAnalog) const;

    // The analog value as the archive's source for editing.
    static QString AnalogToFromOff(const QString& analog, const QVariant& sessionType);

protected:
    QVariant GetSessionType() const override;
    void cbxViewPropertiesInitPopup() override;

private:
    void buildArchiveChoice();
    void archiveSessionsInitPopup();
    void archiveSessionsCloseUp();

    DropDownCombo* name_session_LookCombo = nullptr;
    QLabel* number_ses_Label = nullptr;
    QLabel* time_session_Label = nullptr;
    QStandardItemModel* m_sessionsModel = nullptr; // name, date, number
    // "id_session_type" of the chosen archive session; Null until one is chosen.
    QVariant vTypeSessionOff;
};
