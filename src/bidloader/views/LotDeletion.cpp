/*
 * Asks the exchange to delete one lot and turns the outcome into message boxes and a bool. The
 * row's trader is checked before anything is built; then the parameters of the data module's
 * cdsDelLot are recreated, filled and executed, and the answer is read from those same parameters.
 * Errors part in two: a SoapError with an unknown outcome ends in false, while others are reported
 * and rethrown.
 */
#include "bidloader/views/LotDeletion.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/lotguard/LotDeletionGuard.h"
#include "bidloader/session/SessionState.h"
#include "dataset/ClientDataSet.h"
#include "platform/gui/MessageBox.h"
#include "soap/SoapError.h"

#include <optional>

namespace {

// The row's trader as a number; nothing for a Null or unreadable value, which is nobody's lot.
std::optional<int> traderOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // toInt gives 0 for unreadable text, so the flag is what keeps such a value from passing as
    // trader 0.
    bool isNumber = false;
    const int trader = value.toInt(&isNumber);
    return isNumber ? std::optional<int>(trader) : std::nullopt;
}

// The request went out and its answer was lost: the lot may be gone already.
QString deletionUnansweredText()
{
    return QStringLiteral("Ответ на удаление лота не получен! Лот мог быть удален из торговой системы. "
                          "Перед повторным удалением проверьте его наличие на странице \"Поданные заявки\".");
}

} // namespace

bool LotDeletion::deleteLot(const QVariant& rowTraderValue, int id_trader, int lot, bool withSubLots) const
{
    const std::optional<int> rowTrader = traderOf(rowTraderValue);
    // The empty case must be tested first, because the comparison dereferences the optional.
    if (!rowTrader || *rowTrader != id_trader) {
        platform::MessageBox::show(
            boxOwner, QStringLiteral("Вы не можете удалить заявку поданную другим трейдером!"));
        return false;
    }

    const auto deletionFailed
        = [this] { platform::MessageBox::show(boxOwner, QStringLiteral("Ошибка при удалении лота!")); };
    int result = 0;
    try {
        dataset::ClientDataSet& request = *data.cdsDelLot;
        // The parameters are recreated before the reference to them is taken and before values are
        // set.
        datamod::recreateParams(request, datamod::providerSpec(datamod::Provider::delLot));
        dataset::Params& params = request.params();
        params.setValue(u"VNIDGOOD", lot);
        params.setValue(u"VNIDGROUP", withSubLots ? 1 : 0);
        params.setValue(u"VNIDSEL", 1);
        params.setValue(u"VSIDU", MakeDelLotGuard(*rowTrader, lot));
        params.setValue(u"VSSESSIONKEY", session.SessionKey);
        params.setValue(u"VsRetStr", QString());
        params.setValue(u"VNRET", 0);
        request.execute();
        result = params.value(u"VNRET").toInt();
        const QString text = params.value(u"VsRetStr").toString();
        // Code and text are judged separately: -1 with a text shows two boxes and returns false, 0
        // with a text shows only the text and returns true.
        if (result < 0)
            platform::MessageBox::show(boxOwner, QStringLiteral("Невозможно удалить выбранный лот!"));
        if (!text.isEmpty())
            platform::MessageBox::show(boxOwner, text);
    } catch (const soap::SoapError& error) {
        if (!error.outcomeUnknown()) {
            deletionFailed();
            throw;
        }
        // Not a failure: the caller reads the view again, which shows whether the lot is still there.
        platform::MessageBox::show(boxOwner, deletionUnansweredText());
        return false;
    } catch (...) {
        // Also catches what is thrown while the parameters and the guard are prepared, since that
        // happens inside the try.
        deletionFailed();
        throw;
    }
    return result >= 0;
}
