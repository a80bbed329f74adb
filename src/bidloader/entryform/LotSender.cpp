// Sending lots of the bid-entry form to the exchange: one lot after the user's confirmation, or
// every marked lot to a session of the batch send.
#include "bidloader/entryform/LotSender.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRecords.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/look/OverrideCursor.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "platform/Error.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapError.h"

#include <QItemSelectionModel>
#include <QTime>

#include <algorithm>
#include <iterator>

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

// The names of the service columns, in the order of LotSender::Service.
constexpr QStringView kServiceNames[]
    = { u"id_trader", u"name_trader", u"id_stat_group", u"id_type_market", u"name_saler", u"id_saler",
          u"name_client", u"name_fclient", u"num_lot", u"id_session", u"id_firm_branch" };

} // namespace

QString LotSender::SendOutcome::message() const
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

LotSender::LotSender(QWidget& owner, LotRowsModel& rows, LotTreeView& view, const LotRecords& records,
    const SessionState& session, const ConsigneeStore* consignees, MainWindowRequests& mainWindow,
    Tdata_Mod& data, int bidType, int typeMarket)
    : m_owner(owner)
    , m_rows(rows)
    , m_view(view)
    , m_records(records)
    , m_session(session)
    , m_consignees(consignees)
    , m_mainWindow(mainWindow)
    , m_data(data)
    , bid_type(bidType)
    , type_market(typeMarket)
    , m_wire(rows.columns())
    , m_hasGoods(rows.columnIndex(u"name_good") >= 0)
{
    static_assert(std::size(kServiceNames) == ServiceCount);
    for (int s = 0; s < ServiceCount; ++s) {
        m_service[size_t(s)] = m_rows.columnIndex(kServiceNames[s]);
        if (m_service[size_t(s)] >= 0)
            m_serviceColumns.append(m_service[size_t(s)]);
    }
    std::sort(m_serviceColumns.begin(), m_serviceColumns.end());
}

LotWireForm::Row LotSender::cellsOf(const QModelIndex& row) const
{
    LotWireForm::Row cells = m_rows.rowCells(row);
    // No row: every cell unset.
    if (cells.isEmpty())
        cells.resize(m_rows.columnCount());
    return cells;
}

LotWireForm::Row LotSender::rowWithServiceColumns(
    const QModelIndex& row, const ServiceColumnValues& values) const
{
    LotWireForm::Row cells = cellsOf(row);
    if (!row.isValid() || !m_hasGoods)
        return cells;
    const auto put = [&](Service service, const UniCell& value) {
        const int column = m_service[size_t(service)];
        if (column >= 0)
            cells[column] = value;
    };
    const auto at = [&](Service service) {
        const int column = m_service[size_t(service)];
        return column >= 0 ? cells.at(column) : UniCell();
    };
    put(IdTrader, UniCell::of(values.idTrader));
    put(NameTrader, UniCell::of(values.nameTrader));
    put(IdStatGroup, UniCell::of(bid_type));
    put(IdTypeMarket, UniCell::of(type_market));
    put(NameSaler, UniCell::of(values.nameSaler));
    put(IdSaler, UniCell::of(values.idSaler));
    put(NameClient, UniCell::of(values.nameClient));
    put(NameFClient, UniCell::of(values.nameFClient));
    // A lot numbered in another session is a new lot in this one.
    if (at(NumLot).hasValue() && at(IdSession).text() != QString::number(values.idSession))
        put(NumLot, UniCell::null());
    put(IdSession, UniCell::of(values.idSession));
    put(IdFirmBranch, UniCell::of(values.idFirmBranch));
    return cells;
}

void LotSender::writeServiceColumns(const QModelIndex& row, const LotWireForm::Row& cells)
{
    if (!row.isValid() || !m_hasGoods)
        return;
    // Only the service columns: a row's other cells are the user's.
    const LotWireForm::Row current = m_rows.rowCells(row);
    for (int column : std::as_const(m_serviceColumns)) {
        if (!(current.at(column) == cells.at(column)))
            m_rows.setCell(row, column, cells.at(column));
    }
}

void LotSender::SetServiceColumns(const QModelIndex& row)
{
    writeServiceColumns(row, rowWithServiceColumns(row, m_session.serviceColumnValues()));
}

QStringList LotSender::AppendRowData(const QModelIndex& row)
{
    SetServiceColumns(row);
    return wireForm().rowPairs(cellsOf(row));
}

LotSender::SendOutcome LotSender::SendLotToSession(const QModelIndex& lotRow, int session)
{
    const QModelIndex lot = m_rows.lotOf(lotRow);
    m_view.finishLotEditing(lot);
    QList<QModelIndex> rowIndexes { lot };
    for (int p = 0; p < m_rows.rowCount(lot); ++p)
        rowIndexes.append(m_rows.index(p, 0, lot));

    // The rows are flattened from copies: the form's rows change only once the exchange took the lot,
    // so a refused or failed send leaves every typed value as it was. Each row is read and given its
    // service columns once: what goes out is what an accepted lot keeps.
    const ServiceColumnValues values = m_session.serviceColumnValues();
    QList<LotWireForm::Row> served;
    QList<LotWireForm::Row> rows;
    const int sessionColumn = m_service[IdSession];
    const int lotNumberColumn = m_service[NumLot];
    for (const QModelIndex& row : std::as_const(rowIndexes)) {
        LotWireForm::Row cells = rowWithServiceColumns(row, values);
        served.append(cells);
        // A lot sent to another session is named by that session and is not numbered there yet.
        if (sessionColumn >= 0)
            cells[sessionColumn] = UniCell::of(session);
        if (lotNumberColumn >= 0 && session != m_session.id_session)
            cells[lotNumberColumn] = UniCell::null();
        rows.append(std::move(cells));
    }
    const LotWireForm& wire = m_wire;
    const QStringList wstr_arr = wire.lotPairs(rows);

    const int key = m_rows.cell(lot, m_rows.columnIndex(u"id_good")).value().toInt();
    const QStringList uslOpl_arr = m_records.wireArray(key);
    // Whether the lot carries consignees follows its own finance source, not the focused row's.
    const bool withConsignees
        = m_consignees && m_session.offersConsignees(m_rows.cell(lot, kFinanceIdColumn).text());
    const QStringList uCargo_arr
        = withConsignees ? m_consignees->CreateCargoWStrArray(key, session) : QStringList();

    SendOutcome outcome;
    try {
        const int goodsNumber = int(rows.size());
        const bool result = m_data.loader().WriteLot(bid_type, m_session.id_type_market,
            goodsNumber * wire.columnCount() * 2, goodsNumber, wstr_arr, uslOpl_arr, uCargo_arr,
            m_session.SessionKey, outcome.ErrorMes, outcome.StrGZ);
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
        for (qsizetype r = 0; r < rowIndexes.size(); ++r)
            writeServiceColumns(rowIndexes.at(r), served.at(r));
    }
    return outcome;
}

void LotSender::SendBid()
{
    const int selected = int(m_view.selectionModel()->selectedRows().size());
    const platform::MsgResult answer = MessageBox::show(&m_owner,
        QStringLiteral("Выбрано заявок: ") + QString::number(qMax(selected, 1)) + QStringLiteral(". ")
            + QStringLiteral("Вы действительно хотите подать эту заявку в торговую сессию?"),
        QStringLiteral("Подать заявки"), platform::MsgIcon::Question, platform::MsgButtons::YesNo);
    if (answer != platform::MsgResult::Yes)
        return;
    const QModelIndex lot = m_rows.lotOf(m_rows.rowOf(m_view.currentIndex()));
    if (!lot.isValid()) {
        MessageBox::show(&m_owner, QStringLiteral("Не выбран лот для передачи в торговую систему!"));
        return;
    }
    // Only the focused lot goes, whatever else is selected.
    const SendOutcome outcome = SendLotToSession(lot, m_session.id_session);
    MessageBox::show(&m_owner, outcome.message());
}

QString LotSender::SendBidsPacket(int viIdSession, const std::function<void(const QString&)>& AddPacketLog)
{
    const int check = m_rows.columnIndex(u"CHECK");
    if (check < 0 || m_view.isColumnHidden(check))
        return {};
    QModelIndex remembered = m_rows.rowOf(m_view.currentIndex());
    if (!remembered.isValid()) {
        if (m_rows.lotCount() == 0)
            return {};
        remembered = m_rows.index(0, 0);
    }
    m_view.finishLotEditing(remembered);

    AddPacketLog(QTime::currentTime().toString(platform::FormatSettings::global().longTimeFormat));
    const OverrideCursor hourglass(Qt::WaitCursor);
    int sent = 0;
    int accepted = 0;
    int unanswered = 0;
    // Each lot is sent as it stands, without taking the focus: nothing is painted while the batch
    // runs, and moving the focus would only run the focused-row rules once per lot.
    for (int lotNumber = 0; lotNumber < m_rows.lotCount(); ++lotNumber) {
        const QModelIndex lot = m_rows.index(lotNumber, 0);
        const UniCell mark = m_rows.cell(lot, check);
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
    m_view.focusRow(remembered);
    return totals;
}
