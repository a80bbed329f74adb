#pragma once

#include "bidloader/views/ViewPaging.h"
#include "dataset/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>

class Tdata_Mod;

// What a bid view asks the exchange for its pages: how many bids match the view's parameters, and the
// rows of one page. An archive view asks the archive ("YES").
namespace viewpages {

struct BidCount {
    int count = 0;
    QString message; // the exchange's text, given with a count of 0
};
BidCount GetBidCount(Tdata_Mod& data, const QString& sParams, bool archive);

struct Page {
    QList<dataset::FieldDef> fields;
    QList<dataset::Record> rows;
    // The first row's value of that field; invalid without rows or without the field.
    QVariant firstRowValue(QStringView field) const;
};
Page LoadPage(Tdata_Mod& data, const QString& sParams, bool archive, const viewpaging::PageBounds& bounds);

} // namespace viewpages
