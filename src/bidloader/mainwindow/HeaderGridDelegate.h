#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

// The editors of the header grid: the broker's client and the firm branch are always chosen from
// their lists, the agreement type only while its list is offered; every other cell is read-only.
// The lists' opening and closing are told as signals.
class HeaderGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The grid's columns of the client, the agreement type and the firm branch.
    HeaderGridDelegate(int clientColumn, int agreementColumn, int branchColumn, QObject* parent);

    void setClientChoices(const QStringList& clients) { m_clients = clients; }
    void setBranchChoices(const QStringList& branches) { m_branches = branches; }
    void setAgreementChoiceOffered(bool offered) { m_agreementOffered = offered; }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

signals:
    void clientListOpening();
    // text and row are the chosen item of the client list.
    void clientChosen(const QString& text, int row);
    // The branch list opened or closed; text is the branch it shows.
    void branchChosen(const QString& text);

private:
    int m_clientColumn;
    int m_agreementColumn;
    int m_branchColumn;
    QStringList m_clients;
    QStringList m_branches; // an empty item, then the branches of the client firm
    bool m_agreementOffered = false;
};
