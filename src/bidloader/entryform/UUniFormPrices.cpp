// Price fields of the bid-entry form: the derived prices and the minimum-price request of the
// address-deal stage.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/entryform/LotRowsModel.h"
#include "bidloader/entryform/LotTreeView.h"
#include "bidloader/entryform/UniPriceRules.h"
#include "bidloader/session/MainWindowRequests.h"
#include "bidloader/session/SessionState.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QTreeView>

// Computes a row's price step and VAT totals from the cells it holds, and raises a start price
// that lies below the minimum the exchange gives. setPrices gathers the inputs, leaves the
// arithmetic to computePrices and writes back only what came out; without totals the three total
// cells keep their values. The minimum-price request goes over the focused lot and then its
// positions, row by row, and a raised price is followed by setPrices so that the derived cells
// match it.
void TUniForm::setPrices(const QModelIndex& at)
{
    const QModelIndex row = at.isValid() ? at.siblingAtColumn(0) : focusedRow();
    if (!row.isValid())
        return;
    PriceInputs in;
    in.precision = cell(row, u"PRECISION").value();
    in.startPrice = cell(row, u"START_PRICE").value();
    in.lotValue = cell(row, u"LOT_VALUE").value();
    in.currency = cell(row, u"VAL_NAME_ENG").value();
    in.vatRate = cell(row, u"STAT_CODE_16").value();
    in.stepPercent = session_state.vPriceStepPercent;
    const QVariant sessionType = session_state.vTypeSession;
    in.sessionType12 = sessionType.isValid() && sessionType.toInt() == 12;
    const PriceOutputs out = computePrices(in);
    if (out.priceStep)
        setCell(row, u"price_step", UniCell::of(*out.priceStep));
    if (!out.totals)
        return;
    setCell(row, u"price_without_nds", UniCell::of(out.withoutNds));
    setCell(row, u"SUM_NDS", UniCell::of(out.sumNds));
    setCell(row, u"price_with_nds", UniCell::of(out.withNds));
}

bool TUniForm::GetAddrQuotaPrice(const QModelIndex& row)
{
    const QuotaRequest request = fillQuotaRequest(session_state.sessionNumberText(), bid_type,
        [&](const QString& column) { return cell(row, column).text(); });
    // A warning from filling the request ends the row before anything is asked of the exchange.
    if (!request.warning.isEmpty()) {
        platform::MessageBox::show(this, request.warning, QString(), platform::MsgIcon::Warning);
        return false;
    }
    double indicative = 0, quota = 0;
    int isBaseGood = 0, result = 0;
    QString error;
    data_mod.loader().getPriceQuota(request.strings, indicative, quota, isBaseGood, result, error);
    if (!error.isEmpty()) {
        int position = 0;
        // Counts the displayed rows above this one; the message adds 1, so the third row is
        // reported as 3.
        for (QModelIndex r = lot_rows->index(0, 0); r.isValid() && r != row; r = cxTreeList1->indexBelow(r))
            ++position;
        platform::MessageBox::show(this,
            QStringLiteral("Товар ") + request.strings.at(6) + QStringLiteral(" (позиция №")
                + QString::number(position + 1) + QStringLiteral("). ") + error,
            QString(), platform::MsgIcon::Warning);
        return false;
    }
    // An empty or unreadable start price counts as 0: any admissible quota replaces it.
    const double start
        = platform::FormatSettings::global().valueToFloat(cell(row, u"START_PRICE").value()).value_or(0.0);
    // The start price is only ever raised: a quota of 105.5 replaces 100, while one equal to the
    // start price or below 0.01 changes nothing.
    if (quota != 0 && quota >= 0.01 && quota > start) {
        iPriceWasChanged = 1;
        // The thousands separator is taken out, so the cell gets plain digits with two decimals.
        setCell(row, u"START_PRICE",
            UniCell::of(platform::FormatSettings::global().formatNumber(quota, 2).remove(
                platform::FormatSettings::global().thousandSeparator)));
        setPrices(row);
    }
    if (iPriceWasChanged == 1) {
        platform::MessageBox::show(
            this, QStringLiteral("Стартовая цена была заменена на минимально допустимую."));
        // Cleared so that the next row reports only its own change.
        iPriceWasChanged = 0;
    }
    return true;
}

void TUniForm::SetAddrQuotaPrice()
{
    const QModelIndex focused = focusedRow();
    if (!focused.isValid()) {
        platform::MessageBox::show(
            this, QStringLiteral("Не выбран лот для запроса минимально допустимой цены!"));
        return;
    }
    cxTreeList1->setCurrentIndex(cxTreeList1->currentIndex()); // posts a pending edit
    const QModelIndex lot = lot_rows->lotOf(focused);
    GetAddrQuotaPrice(lot);
    // The result is not looked at, so a row that fails does not keep the remaining positions from
    // being asked.
    for (int p = 0; p < lot_rows->rowCount(lot); ++p)
        GetAddrQuotaPrice(lot_rows->index(p, 0, lot));
}
