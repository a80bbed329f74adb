/*
 * Turns a consignee's two flags into the contract kinds it may take. The kinds are built once in a
 * fixed list, and the flag checks pick from it by position, so its order and those positions must
 * change together.
 */
#include "bidloader/consigneebook/ContractKinds.h"

namespace {

constexpr int kAgencyContract = 21;
constexpr int kVisitorContract = 14;

bool isSet(const std::optional<int>& flag)
{
    // An empty flag counts as not set, and so does a value other than 1, such as 0 or 2.
    return flag && *flag == 1;
}

} // namespace

const QList<ContractKind>& contractKinds()
{
    static const QList<ContractKind> kinds { { kAgencyContract, QStringLiteral("Договор поручения") },
        { kVisitorContract, QStringLiteral("Посетитель торгов") } };
    return kinds;
}

QList<ContractKind> offeredContractKinds(const CargoRecord& consignee)
{
    QList<ContractKind> offered;
    if (isSet(consignee.IS_AGENCY_OK))
        offered.append(contractKinds().at(0));
    if (isSet(consignee.IS_VISITOR_OK))
        offered.append(contractKinds().at(1));
    return offered;
}
