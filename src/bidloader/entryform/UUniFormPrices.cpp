// Price fields of the bid-entry form: the currency editors' rules, the derived prices and the
// minimum-price request of the address-deal stage.
#include "bidloader/entryform/UUniForm.h"

#include "bidloader/datamodule/MainWindowRequests.h"
#include "bidloader/datamodule/SessionState.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/sumAndRound.h"
#include "bidloader/entryform/UniBidModel.h"
#include "bidloader/entryform/UniPriceRules.h"
#include "bidloader/entryform/UniTreeView.h"
#include "platform/FormatSettings.h"
#include "platform/gui/MessageBox.h"

#include <QTreeView>

namespace {

bool isCurrencyTrigger(const QString& name)
{
    return name == QLatin1String("START_PRICE") || name == QLatin1String("LOT_VALUE")
        || name == QLatin1String("VAL_NAME_ENG");
}

} // namespace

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
    in.stepPercent = m_session.vPriceStepPercent;
    const QVariant sessionType = m_session.vTypeSession;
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

int TUniForm::currencyDecimals(const QModelIndex& at) const
{
    const UniColumnSpec* described = columnSpec(at.column());
    if (!described)
        return 2;
    if (described->kind != EditorKind::Currency2)
        return 4;
    if (described->name.compare(QLatin1String("LOT_VALUE"), Qt::CaseInsensitive) == 0)
        return 2;
    return cell(at.siblingAtColumn(0), u"PRECISION").text().trimmed() == QLatin1String("0") ? 0 : 2;
}

bool TUniForm::cutsCurrencyDecimals(const QModelIndex& at) const
{
    const UniColumnSpec* next = columnSpec(at.column() + 1);
    return next && !next->record.GetPrecision.isEmpty()
        && cell(at.siblingAtColumn(0), u"VAL_NAME_ENG").text() == QLatin1String("BYR");
}

double TUniForm::CurrencyEditValidate(const QModelIndex& at, double value) const
{
    const UniColumnSpec* described = columnSpec(at.column());
    if (!described || described->record.GetPrecision != QLatin1String("2"))
        return value;
    int decimals = 2;
    if (described->name == QLatin1String("START_PRICE")) {
        const auto precision
            = platform::FormatSettings::global().valueToFloat(cell(m_model->lotOf(at), u"PRECISION").value());
        decimals = precision ? int(*precision) : 2;
    }
    return RoundToDigits(qint8(decimals), value);
}

void TUniForm::CurrencyValChanged(const QModelIndex& at)
{
    if (isCurrencyTrigger(exactName(at.column())))
        setPrices(at);
}

QString TUniForm::currencyGetDisplayText(const QModelIndex& at) const
{
    const UniColumnSpec* described = columnSpec(at.column());
    const QModelIndex row = at.siblingAtColumn(0);
    const UniCell value = cell(row, at.column());
    if (!described)
        return {};
    if (described->kind != EditorKind::Currency2) {
        const auto number = platform::FormatSettings::global().valueToFloat(value.value());
        if (!number)
            return value.text();
        return StripTrailingZeros(platform::FormatSettings::global().formatNumber(*number, 4));
    }
    if (described->name == QLatin1String("SUM_NDS") && cell(row, u"STAT_CODE_16").isEmpty())
        return QStringLiteral("-");
    return FormatAmount(ColumnDisplayText(value.value(), described->name), cell(row, u"PRECISION").value());
}

bool TUniForm::editsVolumeInFrame(const QModelIndex& at) const
{
    const UniColumnSpec* described = columnSpec(at.column());
    if (!described || described->kind != EditorKind::Volume || !m_session.inAddressDealStage())
        return false;
    const UniCell base = cell(at.siblingAtColumn(0), u"BASE_GOOD");
    return base.hasValue() && base.value().toBool();
}

bool TUniForm::GetAddrQuotaPrice(const QModelIndex& row)
{
    const QuotaRequest request = fillQuotaRequest(m_session.sessionNumberText(), bid_type,
        [&](const QString& column) { return cell(row, column).text(); });
    if (!request.warning.isEmpty()) {
        platform::MessageBox::show(this, request.warning, QString(), platform::MsgIcon::Warning);
        return false;
    }
    double indicative = 0, quota = 0;
    int isBaseGood = 0, result = 0;
    QString error;
    m_data.loader().getPriceQuota(request.strings, indicative, quota, isBaseGood, result, error);
    if (!error.isEmpty()) {
        int position = 0;
        for (QModelIndex r = m_model->index(0, 0); r.isValid() && r != row; r = cxTreeList1->indexBelow(r))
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
    if (quota != 0 && quota >= 0.01 && quota > start) {
        iPriceWasChanged = 1;
        setCell(row, u"START_PRICE",
            UniCell::of(platform::FormatSettings::global().formatNumber(quota, 2).remove(
                platform::FormatSettings::global().thousandSeparator)));
        setPrices(row);
    }
    if (iPriceWasChanged == 1) {
        platform::MessageBox::show(
            this, QStringLiteral("Стартовая цена была заменена на минимально допустимую."));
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
    const QModelIndex lot = m_model->lotOf(focused);
    GetAddrQuotaPrice(lot);
    for (int p = 0; p < m_model->rowCount(lot); ++p)
        GetAddrQuotaPrice(m_model->index(p, 0, lot));
}
