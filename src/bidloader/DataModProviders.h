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

namespace providers {
// Operations of the data module.
const ProviderSpec& sessions(); // "sessions_OP"
const ProviderSpec& clientPower(); // "client_power_OP"
const ProviderSpec& uniTemplate(); // "odpUniTemplate"
const ProviderSpec& firmBranch(); // "firm_branch_OP"
const ProviderSpec& uslOplMoment(); // "usl_opl_moment_OP"
const ProviderSpec& uslOplFromDb(); // "get_usl_opl_db_OP"
const ProviderSpec& term(); // "term_OP"
const ProviderSpec& delivMethod(); // "opGetDelivMethod"
const ProviderSpec& nameOkrb(); // "opGetNameOkrb"
const ProviderSpec& nsiSimple(); // "opGetNsiSimple"
const ProviderSpec& delivStr(); // "get_deliv_str_OP"
const ProviderSpec& firmsCargoData(); // "opGetFirmsCargoData"
const ProviderSpec& firmsCargo(); // "opGetFirmsCargo"
const ProviderSpec& depositInfoBtnShow(); // "show_deposit_info_btn_OP"

// Providers of data-module datasets used with the parameters stored with the dataset.
const ProviderSpec& firmName(); // "firm_name_OP"
const ProviderSpec& clientToBrokerAgreements(); // "opGetClientToBrokerAgreements"
const ProviderSpec& uniViewTemplate(); // "odpUniViewTemplate"
const ProviderSpec& uslOplVolms(); // "usl_opl_volms_OP"

// Providers of data-module datasets whose parameters the calling windows create at run time.
const ProviderSpec& vgDataTemplate(); // "opGetVgDataTemplate"
const ProviderSpec& vgFirmData(); // "odpGetVgFirmData"
const ProviderSpec& dbEditLot(); // "odpGetDBEditLot"
const ProviderSpec& delLot(); // "odpDelLot"

// Providers of the datasets of other windows.
const ProviderSpec& viewN(); // "odpViewN"
const ProviderSpec& multySessions(); // "get_multy_sessions_OP"
const ProviderSpec& nameGood(); // "name_good_OP"
const ProviderSpec& sessionsOfGood(); // "get_sessions_OP"
const ProviderSpec& depositInfo(); // "opGetDepositInfo"

// Every provider above, for checks that walk the whole table.
const QList<const ProviderSpec*>& all();
} // namespace providers

// Points the dataset at the provider with its declared parameters, in their order, each Null:
// the dataset is closed first and its previous parameters dropped. Values are then set by name.
void recreateParams(dataset::ClientDataSet& dataSet, const ProviderSpec& provider);

} // namespace datamod
