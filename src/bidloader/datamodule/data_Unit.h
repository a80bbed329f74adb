#pragma once

#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "dataset/ClientDataSet.h"
#include "dataset/SoapConnection.h"
#include "soap/SoapChannel.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace datamod {
struct ProviderSpec;
}
namespace login {
class TClientLogin;
}
namespace noticeboard {
class TMessageBoard;
}
namespace pathloader {
class TPathLoader;
}
namespace update {
class TUpdateComp;
}

// The data module of the bid loader: the two channels to the exchange, the server datasets and the
// components of the connect sequence. It is made first and lives until the program ends.
//
// Both channels reach "<base path>/soap/Idorv_Loader" once the connect sequence has set their
// address; every answer that is not plain XML is inflated first. Each operation blocks until the
// exchange answers; failures of the channel or the server reach the caller as soap::SoapError, a bad
// answer packet or value as dataset::DataSetError.
class Tdata_Mod : public QObject {
    Q_OBJECT
public:
    explicit Tdata_Mod(QObject* parent = nullptr);
    ~Tdata_Mod() override;

    // The client of the bid-loading service; HTTPRIO1 carries its calls.
    Idorv_Loader loader() { return Idorv_Loader(HTTPRIO1); }
    // Where the bid-loading service answers: both the service client and the datasets' connection
    // call it there.
    void setLoaderAddress(const QUrl& address)
    {
        HTTPRIO1.setUrl(address);
        SoapConnection1.channel().setUrl(address);
    }

    // Operations that open or execute a provider. Each recreates the provider's parameters, sets the
    // inputs by name and leaves the dataset open with the rows of the answer.
    void GetSessionsData(const QString& sFromOff);
    void GetArchSessionsData(const QString& sFromOff, const QVariant& vIdSession);
    void GetGetClientPowerData(int iIdTrader, int iSession);
    void GetBidTemplateParams(int iIdBidType, int iIdTypeMarket);
    void GetFirmBranchData(int id_trader, int id_firm, int id_firm_client);
    void GetUslOplMoment(int viIdZajav, const QString& vsPercent, const QString& vsVolume, int viIdPrep);
    void GetUslOplDelayMoment(int viIdZajav, const QString& vsPercent, const QString& vsVolume, int viIdPrep);
    void GetUslOplFromDB(int viIdGood, int vFromOFF);
    // The field values of a stored lot, into cdsGetDBEditLot.
    void GetDBEditLotData(
        const QString& sIdGood, const QString& sAddGood, const QString& sIsMyLot, const QString& sFromOff);
    void GetTermData(int viIdDelivMethod);
    void GetDelivMethodData();
    void GetNameOkrb(int iIdGood, const QString& sFromOff);
    void GetNsiSimple(const QString& vsIdNsiDict, const QString& vsMainParam, const QString& vsAddParam,
        const QString& vsIdTypeMarket);
    void GetDelivStr(QString& vsRetStr);
    void getFirmsCargoData(int vIdGood, int Id_trader, const QString& sFromOff);
    // Session_date is read as a date and time with the program's format settings; its day is sent.
    void getFirmsCargo(int Id_Firm, int Id_trader, const QString& Session_date);
    void GetDepositInfoBtnShow(int viIdSession, int viIdTrader, int viIdFirm, int& viDepositInfoBtnShow);

    // Fills cdsFinance from (name, ID) pairs of the finance-source list; empty elements are skipped.
    // Without any pair the two standing sources are offered; the source 17 never is.
    void getFinance(int iArraySize, const QStringList& saArray);

    // The channel of the bid-loading service and the dataset connection.
    soap::SoapChannel HTTPRIO1;
    dataset::SoapConnection SoapConnection1;

    // Components of the connect sequence, with the values the data module gives them.
    pathloader::TPathLoader* PathLoader1;
    update::TUpdateComp* UpdateComp1;
    login::TClientLogin* ClientLogin1;
    noticeboard::TMessageBoard* MessageBoard1;

    // Datasets of the operations above.
    dataset::ClientDataSet* sessions_CDS;
    dataset::ClientDataSet* arch_sess_CDS;
    dataset::ClientDataSet* client_power_CDS;
    dataset::ClientDataSet* cdsUniTemplate;
    dataset::ClientDataSet* firm_branch_CDS;
    dataset::ClientDataSet* usl_opl_moment_CDS;
    dataset::ClientDataSet* usl_opl_delay_moment_CDS;
    dataset::ClientDataSet* get_usl_opl_db_CDS;
    dataset::ClientDataSet* term_CDS;
    dataset::ClientDataSet* GetDelivMethod_CDS;
    dataset::ClientDataSet* cdsGetNameOkrb;
    dataset::ClientDataSet* cdsGetNsiSimple;
    dataset::ClientDataSet* get_deliv_str_CDS;
    dataset::ClientDataSet* getFirmsCargoData_CDS;
    dataset::ClientDataSet* getFirmsCargo_CDS;
    dataset::ClientDataSet* show_deposit_info_btn_CDS;

    // Datasets whose parameters and values the calling windows set. The first three and
    // usl_opl_volms_CDS keep the parameters made here; the others get theirs at each request.
    dataset::ClientDataSet* firm_name_CDS;
    dataset::ClientDataSet* cdsGetClientToBrokerAgreements;
    dataset::ClientDataSet* cdsUniViewTemplate;
    dataset::ClientDataSet* usl_opl_volms_CDS;
    dataset::ClientDataSet* cdsGetVgDataTemplate;
    dataset::ClientDataSet* cdsGetVgFirmData;
    dataset::ClientDataSet* cdsGetDBEditLot;
    dataset::ClientDataSet* cdsDelLot;

    // Local datasets: the finance sources of the bid-entry form and the payment terms per lot.
    dataset::ClientDataSet* cdsFinance;
    dataset::ClientDataSet* usl_opl_db_CDS;

private:
    dataset::ClientDataSet* serverDataSet(const char16_t* name, const datamod::ProviderSpec& provider);
    dataset::ClientDataSet* localDataSet(const char16_t* name);
    static void openWith(dataset::ClientDataSet& dataSet, const datamod::ProviderSpec& provider,
        const QList<std::pair<const char16_t*, QVariant>>& inputs);
    static void executeWith(dataset::ClientDataSet& dataSet, const datamod::ProviderSpec& provider,
        const QList<std::pair<const char16_t*, QVariant>>& inputs);
};
