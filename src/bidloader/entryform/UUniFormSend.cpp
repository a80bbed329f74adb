// Sending lots of the bid-entry form to the exchange: one lot after the user's confirmation, or
// every marked lot to a session of the batch send.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/LotWireForm.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/session/SessionState.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapError.h"

#include <QItemSelectionModel>
#include <QTime>

using platform::MessageBox;

namespace {

QString notSentText()
{
    return QStringLiteral("Заявка не передана! Проверьте условия заявки.");
}

// The lot went out and its answer was lost: it may be on the exchange, and sending it again could
// file it twice.
QString unansweredText()
{
    return QStringLiteral("Ответ на заявку не получен! Заявка могла поступить в торговую систему. "
                          "Перед повторной подачей проверьте ее наличие на странице \"Поданные заявки\".");
}

} // namespace

QString TUniForm::SendOutcome::message() const
{
    switch (kind) {
    case Accepted:
        return QStringLiteral("Заявка передана! Проверьте ее наличие в торговой системе!\r\n\r\n") + StrGZ;
    case Refused: return ErrorMes;
    case Unanswered: return unansweredText();
    case Failed: break;
    }
    return notSentText();
}

TUniForm::SendOutcome TUniForm::SendLotToSession(const QModelIndex& lotRow, int session)
{
    if (!lot_rows)
        return {};
    const QModelIndex lot = lot_rows->lotOf(lotRow).siblingAtColumn(0);
    endLotEditing(lot);
    QList<QModelIndex> rowIndexes { lot };
    for (int p = 0; p < lot_rows->rowCount(lot); ++p)
        rowIndexes.append(lot_rows->index(p, 0, lot));

    // The rows are flattened from copies: the form's rows change only once the exchange took the lot,
    // so a refused or failed send leaves every typed value as it was.
    QList<LotWireForm::Row> rows;
    const int sessionColumn = columnIndex(u"ID_SESSION");
    const int lotNumberColumn = columnIndex(u"NUM_LOT");
    for (const QModelIndex& row : std::as_const(rowIndexes)) {
        LotWireForm::Row cells = rowWithServiceColumns(row);
        // A lot sent to another session is named by that session and is not numbered there yet.
        if (sessionColumn >= 0)
            cells[sessionColumn] = UniCell::of(session);
        if (lotNumberColumn >= 0 && session != session_state.id_session)
            cells[lotNumberColumn] = UniCell::null();
        rows.append(cells);
    }
    const LotWireForm wire = wireForm();
    wstr_arr = wire.lotPairs(rows);

    const UniCell lotKey = cell(lot, u"id_good");
    const int key = lotKey.value().toInt();
    const QStringList uslOpl_arr = uslOpl ? uslOpl->wireArray(key) : QStringList();
    // Whether the lot carries consignees follows its own finance source, not the focused row's.
    const bool withConsignees
        = consignee_store && session_state.offersConsignees(cell(lot, kFinanceIdColumn).text());
    const QStringList uCargo_arr
        = withConsignees ? consignee_store->CreateCargoWStrArray(key, session) : QStringList();

    SendOutcome outcome;
    try {
        const int goodsNumber = int(rows.size());
        const bool result = data_mod.loader().WriteLot(bid_type, session_state.id_type_market,
            goodsNumber * wire.columnCount() * 2, goodsNumber, wstr_arr, uslOpl_arr, uCargo_arr,
            session_state.SessionKey, outcome.ErrorMes, outcome.StrGZ);
        if (!result)
            outcome = SendOutcome();
        else
            outcome.kind = outcome.ErrorMes.isEmpty() ? SendOutcome::Accepted : SendOutcome::Refused;
    } catch (const soap::SoapError& error) {
        // The lot stays as typed; the user reads whether it did not go or may have gone.
        qWarning("Sending a lot failed: %s", qPrintable(error.message()));
        outcome = SendOutcome();
        if (error.outcomeUnknown())
            outcome.kind = SendOutcome::Unanswered;
    } catch (const std::exception& error) {
        qWarning("Sending a lot failed: %s", qPrintable(platform::messageOf(error)));
        outcome = SendOutcome();
    }
    if (outcome.kind == SendOutcome::Accepted) {
        for (const QModelIndex& row : std::as_const(rowIndexes))
            SetServiceColumns(row);
    }
    return outcome;
}

void TUniForm::SendBid()
{
    const int selected = cxTreeList1->selectionModel()->selectedRows().size();
    const platform::MsgResult answer = MessageBox::show(this,
        QStringLiteral("Выбрано заявок: ") + QString::number(qMax(selected, 1)) + QStringLiteral(". ")
            + QStringLiteral("Вы действительно хотите подать эту заявку в торговую сессию?"),
        QStringLiteral("Подать заявки"), platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::Yes)
        return;
    const QModelIndex lot = focusedLot();
    if (!lot.isValid()) {
        MessageBox::show(this, QStringLiteral("Не выбран лот для передачи в торговую систему!"));
        return;
    }
    // Only the focused lot goes, whatever else is selected.
    const SendOutcome outcome = SendLotToSession(lot, session_state.id_session);
    MessageBox::show(this, outcome.message());
}

QString TUniForm::SendBidsPacket(int viIdSession, const std::function<void(const QString&)>& AddPacketLog)
{
    const int check = columnIndex(u"CHECK");
    if (!lot_rows || check < 0 || cxTreeList1->isColumnHidden(check))
        return {};
    QModelIndex remembered = focusedRow();
    if (!remembered.isValid()) {
        if (lot_rows->lotCount() == 0)
            return {};
        remembered = lot_rows->index(0, 0);
    }
    endLotEditing(remembered);

    AddPacketLog(QTime::currentTime().toString(platform::FormatSettings::global().longTimeFormat));
    const OverrideCursor hourglass(Qt::WaitCursor);
    int sent = 0;
    int accepted = 0;
    int unanswered = 0;
    // Each lot is sent as it stands, without taking the focus: nothing is painted while the batch
    // runs, and moving the focus would only run the focused-row rules once per lot.
    for (int lotNumber = 0; lotNumber < lot_rows->lotCount(); ++lotNumber) {
        const QModelIndex lot = lot_rows->index(lotNumber, 0);
        const UniCell mark = cell(lot, check);
        if (!mark.hasValue() || !mark.value().toBool())
            continue;
        const SendOutcome outcome = SendLotToSession(lot, viIdSession);
        ++sent;
        QString result = outcome.message();
        if (outcome.kind == SendOutcome::Accepted) {
            result = QStringLiteral("Принят");
            ++accepted;
        }
        if (outcome.kind == SendOutcome::Unanswered)
            ++unanswered;
        AddPacketLog(QStringLiteral("Сессия: ") + QString::number(viIdSession) + QStringLiteral("; ")
            + QStringLiteral("Номер лота: ") + QString::number(lotNumber + 1) + QStringLiteral("; ")
            + QStringLiteral("Результат: ") + result + QLatin1Char(' ') + outcome.StrGZ);
    }
    QString totals = QStringLiteral("Принято заявок: ") + QString::number(accepted) + QStringLiteral(".")
        + QStringLiteral("  Отклонено заявок: ") + QString::number(sent - accepted - unanswered)
        + QStringLiteral(".");
    // A lot without an answer may be on the exchange: it is not counted as refused.
    if (unanswered > 0)
        totals += QStringLiteral("  Без ответа: ") + QString::number(unanswered) + QStringLiteral(".");
    AddPacketLog(totals);
    focusRow(remembered);
    return totals;
}
