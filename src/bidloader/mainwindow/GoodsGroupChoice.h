#pragma once

#include <QStringList>
#include <QWidget>

class DropDownCombo;
class QComboBox;
class QLabel;
class Tdata_Mod;
struct SessionState;

// The goods-group choice of the edit page: the list of the session's goods groups (loaded afresh each
// time it opens), the count of lots of the form on show and the panel naming the group on show. The
// group the choice shows is written into the session state with every change.
class GoodsGroupChoice : public QWidget {
    Q_OBJECT
public:
    GoodsGroupChoice(SessionState& session, Tdata_Mod& data, QWidget* parent);

    // The name the choice shows; empty when none.
    QString chosenName() const;
    // Code of the goods group whose name the choice shows, "-1" when none.
    QString findItem() const;
    // The list opens: it is loaded afresh.
    void cbGoodsGroupPropertiesInitPopup();
    // The list closed: the name shown before stays when the list was left empty, the panel names the
    // group, and its code is given. Throws platform::UserError for a code that is not a number.
    int takeChoice();
    // The choice is held (keys and the wheel do not change it) or released.
    void holdChoice(bool held);
    // The list loaded afresh with that goods group chosen, without the signals of a choice.
    void chooseCode(const QString& code);
    // The choice and the panel name that goods group again (the one on show; 0 for none).
    void showGroupOf(int code);
    void showBidsCount(int count);
    // Another session was chosen: the panel is emptied.
    void clearPanel();

signals:
    // The list closed.
    void closeUp();

private:
    void LoadGoodsGroupPairs();
    void FillGoodsGroups();
    // Writes the goods group the choice shows into the session state.
    void followGoodsGroupChoice();

    SessionState& m_session;
    Tdata_Mod& m_data;
    DropDownCombo* cbGoodsGroup = nullptr;
    QComboBox* cbGoodsGroupStatCode = nullptr;
    QLabel* lblBidsCounter = nullptr;
    QLabel* my_bid_Panel = nullptr;
    QStringList saArray; // goods groups: name, code, name, code…
    QString sNameStatGroup; // goods-group name when its list was opened
};
