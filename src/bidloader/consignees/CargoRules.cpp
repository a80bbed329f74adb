/*
 * Fills a newly chosen consignee from the window's default boxes and checks a lot's list before it
 * is kept. The defaults are positions in short lists, -1 for an empty box, and each position is
 * range-checked before it is turned into a code. The volume check shares its rounding rule with
 * the workbook import.
 */
#include "bidloader/consignees/CargoRules.h"

#include "bidloader/consigneebook/ConsigneeVolume.h"

#include <algorithm>
#include <iterator>

namespace {

// The financing sources of the default box, by its items.
constexpr int kDefaultFinanceIds[] = { 1, 8 };

} // namespace

const QStringList& ConsigneeDefaults::financeItems()
{
    // The order must match kDefaultFinanceIds: position 0 stands for code 1, position 1 for code
    // 8.
    static const QStringList items { QStringLiteral("Собственные средства"),
        QStringLiteral("Государственная закупка") };
    return items;
}

void applyDefaultContract(CargoRecord& consignee, const ConsigneeDefaults& defaults)
{
    if (defaults.contract < 0 || defaults.contract >= contractKinds().size())
        return;
    const ContractKind& kind = contractKinds().at(defaults.contract);
    // The default is written only when the consignee's own flags offer that kind; otherwise its
    // contract kind stays as it was. The name and the code are set together so that they agree.
    for (const ContractKind& offered : offeredContractKinds(consignee)) {
        if (offered.code == kind.code) {
            consignee.NAME_DOC = kind.text;
            consignee.ID_DOC = kind.code;
        }
    }
}

CargoRecord chosenFromAvailable(
    const AvailableConsignee& available, int lotId, const QString& unit, const ConsigneeDefaults& defaults)
{
    CargoRecord chosen = chosenConsignee(available, lotId, unit);
    if (defaults.finance >= 0 && defaults.finance < int(std::size(kDefaultFinanceIds)))
        chosen.ID_FIN = kDefaultFinanceIds[defaults.finance];
    applyDefaultContract(chosen, defaults);
    return chosen;
}

bool containsFirm(const QList<CargoRecord>& consignees, int firmId)
{
    return std::any_of(consignees.begin(), consignees.end(),
        [firmId](const CargoRecord& consignee) { return consignee.ID_FIRM == firmId; });
}

QString CheckSelectedCargo(const QList<CargoRecord>& consignees)
{
    for (const CargoRecord& consignee : consignees) {
        // Each failing check replaces the message of an earlier one: the last names the problem.
        QString message;
        // An empty volume is judged as 0 and so reported as not filled.
        const double volume = consignee.CARGO_VALUE.value_or(0);
        // Zero is tested before the sign, so -0.3 is reported as not filled and -2 as incorrect.
        // With no decimals 0.5 rounds to 0 and fails, while 0.6 rounds to 1 and passes.
        if (consigneebook::volumeRoundsToZero(volume, kJudgedVolumeDecimals))
            message = QStringLiteral("Не заполнен объем");
        else if (volume < 0)
            message = QStringLiteral("Некорректно заполнен объем");
        if (consignee.LOCATION.isEmpty())
            message = QStringLiteral("Не заполнен адрес");
        if (!consignee.ID_FIN)
            message = QStringLiteral("Не заполнен Источник финансирования");
        if (consignee.NAME_DOC.isEmpty())
            message = QStringLiteral("Не заполнен Вид документа");
        if (!message.isEmpty())
            return message + QStringLiteral(" для грузополучателя - ") + consignee.NAME_FIRM;
    }
    return {};
}
