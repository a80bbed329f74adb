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
#include <QVarLengthArray>

#include <algorithm>
#include <iterator>
#include <span>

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
    , m_goodsKeyColumn(rows.columnIndex(u"id_good"))
{
    static_assert(std::size(kServiceNames) == ServiceCount);
    m_serviceOfColumn.fill(-1, m_rows.columnCount());
    for (int s = 0; s < ServiceCount; ++s) {
        const int column = m_rows.columnIndex(kServiceNames[s]);
        m_service[size_t(s)] = column;
        if (column >= 0) {
            m_serviceColumns.append(column);
            m_serviceOfColumn[column] = s;
        }
    }
    std::sort(m_serviceColumns.begin(), m_serviceColumns.end());
}

LotSender::ServiceCells LotSender::serviceCells(
    const QModelIndex& row, const ServiceColumnValues& values) const
{
    const std::span<const UniCell> cells = m_rows.rowCells(row);
    ServiceCells served;
    for (int s = 0; s < ServiceCount; ++s) {
        const int column = m_service[size_t(s)];
        if (column >= 0 && size_t(column) < cells.size())
            served[size_t(s)] = cells[size_t(column)];
    }
    if (!row.isValid() || !m_hasGoods)
        return served;
    served[IdTrader] = UniCell::of(values.idTrader);
    served[NameTrader] = UniCell::of(values.nameTrader);
    served[IdStatGroup] = UniCell::of(bid_type);
    served[IdTypeMarket] = UniCell::of(type_market);
    served[NameSaler] = UniCell::of(values.nameSaler);
    served[IdSaler] = UniCell::of(values.idSaler);
    served[NameClient] = UniCell::of(values.nameClient);
    served[NameFClient] = UniCell::of(values.nameFClient);
    // A lot numbered in another session is a new lot in this one.
    if (served[NumLot].hasValue() && served[IdSession].text() != QString::number(values.idSession))
        served[NumLot] = UniCell::null();
    served[IdSession] = UniCell::of(values.idSession);
    served[IdFirmBranch] = UniCell::of(values.idFirmBranch);
    return served;
}

void LotSender::appendRowPairs(QStringList& pairs, const QModelIndex& row, const ServiceCells& service) const
{
    static const UniCell missing;
    const std::span<const UniCell> cells = m_rows.rowCells(row);
    m_wire.appendRowPairs(pairs, [&](int column) -> const UniCell& {
        if (column < 0 || column >= m_serviceOfColumn.size())
            return missing;
        const int s = m_serviceOfColumn.at(column);
        if (s >= 0)
            return service[size_t(s)];
        return size_t(column) < cells.size() ? cells[size_t(column)] : missing;
    });
}

void LotSender::writeServiceColumns(const QModelIndex& row, const ServiceCells& served)
{
    if (!row.isValid() || !m_hasGoods)
        return;
    // Only the service columns: a row's other cells are the user's. A cell that holds its value
    // already is left alone; the others are found before any is written.
    const std::span<const UniCell> cells = m_rows.rowCells(row);
    QVarLengthArray<int, ServiceCount> changed;
    for (int column : std::as_const(m_serviceColumns)) {
        if (!(cells[size_t(column)] == served[size_t(m_serviceOfColumn.at(column))]))
            changed.append(column);
    }
    for (int column : std::as_const(changed))
        m_rows.setCell(row, column, served[size_t(m_serviceOfColumn.at(column))]);
}

void LotSender::SetServiceColumns(const QModelIndex& row)
{
    writeServiceColumns(row, serviceCells(row, m_session.serviceColumnValues()));
}

QStringList LotSender::AppendRowData(const QModelIndex& row)
{
    const ServiceCells served = serviceCells(row, m_session.serviceColumnValues());
    writeServiceColumns(row, served);
    QStringList pairs;
    pairs.reserve(m_wire.columnCount() * 2);
    appendRowPairs(pairs, row, served);
    return pairs;
}

LotSender::SendOutcome LotSender::SendLotToSession(const QModelIndex& lotRow, int session)
{
    const QModelIndex lot = m_rows.lotOf(lotRow);
    m_view.finishLotEditing(lot);
    QList<QModelIndex> rowIndexes { lot };
    for (int p = 0; p < m_rows.rowCount(lot); ++p)
        rowIndexes.append(m_rows.index(p, 0, lot));

    // The rows go out as the table holds them with their service columns written, and the table
    // changes only once the exchange took the lot: a refused or failed send leaves every typed value
    // as it was. Each row's service cells are worked out once: what goes out is what an accepted lot
    // keeps.
    const ServiceColumnValues values = m_session.serviceColumnValues();
    QList<ServiceCells> served;
    served.reserve(rowIndexes.size());
    QStringList wstr_arr;
    wstr_arr.reserve(rowIndexes.size() * m_wire.columnCount() * 2);
    for (const QModelIndex& row : std::as_const(rowIndexes)) {
        served.append(serviceCells(row, values));
        // A lot sent to another session is named by that session and is not numbered there yet.
        ServiceCells sent = served.constLast();
        sent[IdSession] = UniCell::of(session);
        if (session != m_session.id_session)
            sent[NumLot] = UniCell::null();
        appendRowPairs(wstr_arr, row, sent);
    }

    const int key = m_rows.cell(lot, m_goodsKeyColumn).value().toInt();
    const QStringList uslOpl_arr = m_records.wireArray(key);
    // Whether the lot carries consignees follows its own finance source, not the focused row's.
    const bool withConsignees
        = m_consignees && m_session.offersConsignees(m_rows.cell(lot, kFinanceIdColumn).text());
    const QStringList uCargo_arr
        = withConsignees ? m_consignees->CreateCargoWStrArray(key, session) : QStringList();

    SendOutcome outcome;
    try {
        const int goodsNumber = int(rowIndexes.size());
        const bool result = m_data.loader().WriteLot(bid_type, m_session.id_type_market,
            goodsNumber * m_wire.columnCount() * 2, goodsNumber, wstr_arr, uslOpl_arr, uCargo_arr,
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
        // An accepted lot's line says so in a word; any other carries what the user would read.
        QString result;
        if (outcome.kind == SendOutcome::Accepted) {
            result = QStringLiteral("Принят");
            ++accepted;
        } else {
            result = outcome.message();
        }
        if (outcome.kind == SendOutcome::Unanswered)
            ++unanswered;
        AddPacketLog(QStringLiteral("Сессия: ") + QString::number(viIdSession)
            + QStringLiteral("; Номер лота: ") + QString::number(lotNumber + 1)
            + QStringLiteral("; Результат: ") + result + QLatin1Char(' ') + outcome.StrGZ);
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
