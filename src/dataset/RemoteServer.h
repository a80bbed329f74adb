#pragma once

#include "dataset/FieldDef.h"
#include "dataset/Params.h"

namespace dataset {

// The records a provider returned: the fields and the rows in the server's order.
struct ProviderRecords {
    QList<FieldDef> fields;
    QList<Record> rows;
};

// The server side of a dataset: the named providers of the dataset service. Both calls send the
// parameters and write the values the server returns for the output parameters back into them.
class RemoteServer {
public:
    virtual ~RemoteServer() = default;

    virtual ProviderRecords getRecords(const QString& providerName, Params& params) = 0;
    virtual void execute(const QString& providerName, Params& params) = 0;
};

} // namespace dataset
