#pragma once

#include "dataset/ClientDataSet.h"
#include "dataset/DataType.h"
#include "dataset/Params.h"

#include <QList>
#include <QString>

// The server dataset providers of the dataset service and the parameters each is called with: the
// names, types and directions, in the order they are created. One table serves the data module and
// the windows whose datasets use the same connection.
namespace datamod {

struct ParamSpec {
    QString name;
    dataset::DataType type;
    dataset::ParamDirection direction;
};

struct ProviderSpec {
    QString provider;
    QList<ParamSpec> params;
};

// The providers of the table below, in its order.
enum class Provider {
    // Operations of the data module.
    sessions, // "sessions_OP"
    clientPower, // "client_power_OP"
    uniTemplate, // "odpUniTemplate"
    firmBranch, // "firm_branch_OP"
    uslOplMoment, // "usl_opl_moment_OP"
    uslOplFromDb, // "get_usl_opl_db_OP"
    term, // "term_OP"
    delivMethod, // "opGetDelivMethod"
    nameOkrb, // "opGetNameOkrb"
    nsiSimple, // "opGetNsiSimple"
    delivStr, // "get_deliv_str_OP"
    firmsCargoData, // "opGetFirmsCargoData"
    firmsCargo, // "opGetFirmsCargo"
    depositInfoBtnShow, // "show_deposit_info_btn_OP"

    // Providers of data-module datasets used with the parameters stored with the dataset.
    firmName, // "firm_name_OP"
    clientToBrokerAgreements, // "opGetClientToBrokerAgreements"
    uniViewTemplate, // "odpUniViewTemplate"
    uslOplVolms, // "usl_opl_volms_OP"

    // Providers of data-module datasets whose parameters the calling windows create at run time.
    vgDataTemplate, // "opGetVgDataTemplate"
    vgFirmData, // "odpGetVgFirmData"
    dbEditLot, // "odpGetDBEditLot"
    delLot, // "odpDelLot"

    // Providers of the datasets of other windows.
    viewN, // "odpViewN"
    multySessions, // "get_multy_sessions_OP"
    nameGood, // "name_good_OP"
    sessionsOfGood, // "get_sessions_OP"
    depositInfo, // "opGetDepositInfo"
};

// The declared parameters of a provider (one static table holds them all).
const ProviderSpec& providerSpec(Provider provider);
// The whole table, for checks that walk it.
const QList<ProviderSpec>& providerTable();

// Points the dataset at the provider with its declared parameters, in their order, each Null:
// the dataset is closed first and its previous parameters dropped. Values are then set by name.
void recreateParams(dataset::ClientDataSet& dataSet, const ProviderSpec& provider);

} // namespace datamod
