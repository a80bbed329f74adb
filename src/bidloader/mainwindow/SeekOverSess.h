#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QModelIndex;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class Tdata_Mod;

namespace dataset {
class ClientDataSet;
}
namespace rowfilter {
class RowFilterProxy;
}

// The search over all sessions: goods found by a part of their name, and under each goods the
// sessions in which it is offered; a double click on a session asks for that session with the bids
// of the goods. Made once at start-up, shown without modality, hidden when closed.
class TseekOverSess_Form : public QWidget {
    Q_OBJECT
public:
    // The session of a found goods chosen: its direction (2 selling, anything else buying), its
    // number, the goods name and the session's name.
    using SessionChoice = std::function<void(
        int iIdNaprav, int iIdSession, const QString& sNameGood, const QString& sNameSession)>;

    // Searches through the data module's dataset connection.
    explicit TseekOverSess_Form(Tdata_Mod& data, QWidget* parent = nullptr);

    // Where a chosen session goes; the window set gives the main window's jump to a session.
    void setSessionChoice(SessionChoice choice) { sessionChoice = std::move(choice); }

    // Rows of the found goods, and of the sessions under the goods of that row.
    int goodsCount() const;
    int sessionCount(int goodsRow) const;

private:
    void seekBtnClick();
    void SeekGoods(const QString& text);
    void SeekGoodsSessions(const QString& text);
    void fillGrid();
    void cxGrid1DBTableView2CellDblClick(const QModelIndex& index);

    Tdata_Mod& data_module;
    SessionChoice sessionChoice;
    QLineEdit* seekEdit = nullptr;
    QPushButton* seekBtn = nullptr;
    QPushButton* exit_Btn = nullptr;
    QTreeView* cxGrid1 = nullptr;
    QStandardItemModel* grid_model = nullptr;
    rowfilter::RowFilterProxy* goods_filter = nullptr; // what the filters keep of the goods
    dataset::ClientDataSet* name_good_CDS = nullptr;
    dataset::ClientDataSet* sessions_for_goods_CDS = nullptr;
};
