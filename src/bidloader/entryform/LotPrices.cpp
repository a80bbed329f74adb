// Price fields of the bid-entry form: the derived prices and the minimum-price request of the
// address-deal stage.
#include "bidloader/entryform/LotPrices.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/UniPriceRules.h"
#include "bidloader/session/SessionState.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

LotPrices::LotPrices(QWidget& owner, LotRowsModel& rows, LotTreeView& view, const SessionState& session,
    Tdata_Mod& data, int bidType)
    : m_owner(owner)
    , m_rows(rows)
    , m_view(view)
    , m_session(session)
    , m_data(data)
    , bid_type(bidType)
{
}

// Gathers the row's inputs, lets computePrices do the arithmetic and writes back only the results
// it delivers. The writes go through setCell, so unchanged prices raise no change signal.
void LotPrices::setPrices(const QModelIndex& at)
{
    const QModelIndex row = at.isValid() ? at.siblingAtColumn(0) : m_rows.rowOf(m_view.currentIndex());
    if (!row.isValid())
        return;
    const auto value
        = [&](QStringView column) { return m_rows.cell(row, m_rows.columnIndex(column)).value(); };
    const auto write = [&](QStringView column, const QVariant& price) {
        m_rows.setCell(row, m_rows.columnIndex(column), UniCell::of(price));
    };
    PriceInputs in;
    in.precision = value(u"PRECISION");
    in.startPrice = value(u"START_PRICE");
    in.lotValue = value(u"LOT_VALUE");
    in.currency = value(u"VAL_NAME_ENG");
    in.vatRate = value(u"STAT_CODE_16");
    in.stepPercent = m_session.vPriceStepPercent;
    const QVariant sessionType = m_session.vTypeSession;
    // An unset session type counts as not being 12.
    in.sessionType12 = sessionType.isValid() && sessionType.toInt() == 12;
    const PriceOutputs out = computePrices(in);
    if (out.priceStep)
        write(u"price_step", *out.priceStep);
    // The step and the totals are decided separately: without totals the three amounts keep their
    // earlier values, even when a new step has just been written.
    if (!out.totals)
        return;
    write(u"price_without_nds", out.withoutNds);
    write(u"SUM_NDS", out.sumNds);
    write(u"price_with_nds", out.withNds);
}

// Handles one row: builds the request from its cells, asks the loader for the quota and raises the
// start price if the quota is higher. Returns false once a warning about the request or the answer
// has been shown, and true otherwise, whether or not the price was replaced.
bool LotPrices::GetAddrQuotaPrice(const QModelIndex& row)
{
    const auto text
        = [&](const QString& column) { return m_rows.cell(row, m_rows.columnIndex(column)).text(); };
    const QuotaRequest request = fillQuotaRequest(m_session.sessionNumberText(), bid_type, text);
    // An incomplete request is reported here and never reaches the loader.
    if (!request.warning.isEmpty()) {
        platform::MessageBox::show(&m_owner, request.warning, QString(), platform::MsgIcon::Warning);
        return false;
    }
    double indicative = 0, quota = 0;
    int isBaseGood = 0, result = 0;
    QString error;
    m_data.loader().getPriceQuota(request.strings, indicative, quota, isBaseGood, result, error);
    if (!error.isEmpty()) {
        int position = 0;
        // Counts the rows above this one in the order the view shows them, positions of expanded
        // lots included. If the first lot is expanded over two positions, the second lot has three
        // rows above it and is reported as №4.
        for (QModelIndex r = m_rows.index(0, 0); r.isValid() && r != row; r = m_view.indexBelow(r))
            ++position;
        platform::MessageBox::show(&m_owner,
            QStringLiteral("Товар ") + request.strings.at(6) + QStringLiteral(" (позиция №")
                + QString::number(position + 1) + QStringLiteral("). ") + error,
            QString(), platform::MsgIcon::Warning);
        return false;
    }
    // An empty or unreadable start price counts as 0: any admissible quota replaces it.
    const platform::FormatSettings& format = platform::FormatSettings::global();
    const int startColumn = m_rows.columnIndex(u"START_PRICE");
    const double start = format.valueToFloat(m_rows.cell(row, startColumn).value()).value_or(0.0);
    // A quota below 0.01 is ignored, and one equal to the start price changes nothing. With a
    // start price of 100, a quota of 100 leaves it alone and 120.5 replaces it.
    if (quota != 0 && quota >= 0.01 && quota > start) {
        iPriceWasChanged = 1;
        // The price is stored as text without thousand separators.
        m_rows.setCell(
            row, startColumn, UniCell::of(format.formatNumber(quota, 2).remove(format.thousandSeparator)));
        // Must follow the write above, because setPrices reads START_PRICE back from the row.
        setPrices(row);
    }
    if (iPriceWasChanged == 1) {
        platform::MessageBox::show(
            &m_owner, QStringLiteral("Стартовая цена была заменена на минимально допустимую."));
        // Cleared only after the message call returns, so priceWasChanged() answers true from the
        // replacement until then.
        iPriceWasChanged = 0;
    }
    return true;
}

void LotPrices::SetAddrQuotaPrice()
{
    const QModelIndex focused = m_rows.rowOf(m_view.currentIndex());
    if (!focused.isValid()) {
        platform::MessageBox::show(
            &m_owner, QStringLiteral("Не выбран лот для запроса минимально допустимой цены!"));
        return;
    }
    m_view.setCurrentIndex(m_view.currentIndex()); // posts a pending edit
    // Focus on a position still means its whole lot: the lot's row is asked first, then each
    // position.
    const QModelIndex lot = m_rows.lotOf(focused);
    // The result is not used, so a warning for one row does not keep the remaining rows from being
    // asked.
    GetAddrQuotaPrice(lot);
    for (int p = 0; p < m_rows.rowCount(lot); ++p)
        GetAddrQuotaPrice(m_rows.index(p, 0, lot));
}
