/*
 * Puts a bid view's count and page queries to the exchange, both taking a parameter string and an
 * archive flag. The count and its message come back through the loader's out-arguments, while a
 * page is read through a dataset opened for that one call and copied into plain lists, so a Page
 * outlives its dataset.
 */
#include "bidloader/views/ViewPageRequests.h"

#include "bidloader/datamodule/DataModProviders.h"
#include "bidloader/datamodule/data_Unit.h"
#include "bidloader/datamodule/dorv_LoaderIntf.h"
#include "dataset/ClientDataSet.h"

namespace viewpages {

namespace {

QString fromOff(bool archive)
{
    return archive ? QStringLiteral("YES") : QString();
}

} // namespace

BidCount GetBidCount(Tdata_Mod& data, const QString& sParams, bool archive)
{
    BidCount found;
    data.loader().GetViewBidCountN(sParams, fromOff(archive), found.count, found.message);
    return found;
}

// A field's position in fields is also the position of its value in a record; a first row too
// short for it gives an invalid value.
QVariant Page::firstRowValue(QStringView field) const
{
    if (rows.isEmpty())
        return {};
    for (int f = 0; f < fields.size(); ++f) {
        if (field.compare(fields.at(f).name, Qt::CaseInsensitive) == 0)
            return f < rows.first().size() ? rows.first().at(f) : QVariant();
    }
    return {};
}

Page LoadPage(Tdata_Mod& data, const QString& sParams, bool archive, const viewpaging::PageBounds& bounds)
{
    dataset::ClientDataSet view;
    datamod::recreateParams(view, datamod::providerSpec(datamod::Provider::viewN));
    view.setRemoteServer(&data.SoapConnection1);
    dataset::Params& params = view.params();
    // The values go in after recreateParams() has set up the parameters and before open() uses
    // them.
    params.setValue(u"VSPARAMS", sParams);
    params.setValue(u"vsFromOff", fromOff(archive));
    params.setValue(u"VNFIRST", bounds.first);
    params.setValue(u"VNLAST", bounds.last);
    params.setValue(u"VsRetStr", QString());
    view.open();
    Page page;
    page.fields = view.fields();
    page.rows.reserve(view.recordCount());
    for (int r = 0; r < view.recordCount(); ++r) {
        dataset::Record record(view.fieldCount());
        for (int f = 0; f < view.fieldCount(); ++f)
            record[f] = view.valueAt(r, f);
        page.rows.append(std::move(record));
    }
    return page;
}

} // namespace viewpages
