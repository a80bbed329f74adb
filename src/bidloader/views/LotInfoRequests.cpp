/*
 * Runs the three queries behind the lot details, each on its own data set of the data module.
 * lotFields and participantFields recreate the parameters, fill them, open the set and copy the
 * records into plain lists, so callers don't depend on the data set afterwards. classifierName
 * leaves the request to GetNameOkrb and then reads cdsGetNameOkrb.
 */
#include "bidloader/views/LotInfoRequests.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "dataset/ClientDataSet.h"
#include "platform/FormatSettings.h"

namespace lotinfo {

namespace {

// A current lot is marked by an empty string, not by "NO".
QString archiveFlag(bool archive)
{
    return archive ? QStringLiteral("YES") : QString();
}

} // namespace

QList<LotInfoField> lotFields(Tdata_Mod& data, int idGood, int idSession, const QString& fromOff)
{
    dataset::ClientDataSet& lot = *data.cdsGetVgDataTemplate;
    datamod::recreateParams(lot, datamod::providerSpec(datamod::Provider::vgDataTemplate));
    lot.params().setValue(u"VNIDGOOD", idGood);
    lot.params().setValue(u"VNIDSESSION", idSession);
    lot.params().setValue(u"vsFromOff", fromOff);
    lot.params().setValue(u"VsRetStr", QString());
    lot.open();
    QList<LotInfoField> fields;
    // No records give an empty list, not an error.
    for (lot.first(); !lot.eof(); lot.next())
        fields.append({ lot.value(u"name").toString(), lot.value(u"name_header").toString(),
            lot.value(u"field_data") });
    return fields;
}

QString classifierName(Tdata_Mod& data, int idGood, bool archive)
{
    // The request must come before the read below, which takes its result from the data set.
    data.GetNameOkrb(idGood, archiveFlag(archive));
    const dataset::ClientDataSet& okrb = *data.cdsGetNameOkrb;
    return okrb.isEmpty() ? QString()
                          : platform::FormatSettings::global().valueToText(okrb.value(u"name_okrb"));
}

QList<QVariant> participantFields(Tdata_Mod& data, const QVariant& idGood, int idSession, bool archive)
{
    dataset::ClientDataSet& firm = *data.cdsGetVgFirmData;
    datamod::recreateParams(firm, datamod::providerSpec(datamod::Provider::vgFirmData));
    firm.params().setValue(u"VNIDGOOD", idGood);
    firm.params().setValue(u"VNIDSESSION", idSession);
    firm.params().setValue(u"vsFromOff", archiveFlag(archive));
    firm.params().setValue(u"VsRetStr", QString());
    firm.open();
    QList<QVariant> fields;
    if (!firm.isEmpty()) {
        // The values keep the record's field order, and participantRows finds them by position.
        for (int f = 0; f < firm.fieldCount(); ++f)
            fields.append(firm.value(f));
    }
    return fields;
}

} // namespace lotinfo
