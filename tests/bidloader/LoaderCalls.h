#pragma once

#include "bidloader/datamodule/dorv_LoaderIntf.h"

#include <QList>
#include <QVariantMap>

#include <functional>

// One call of each operation of the bid-loading service with the arguments of the literal request
// envelopes in tests/data/exchange/Idorv_Loader, and what the client must read back from the
// answers of the test scenario (the result as "return", then every var parameter by name).
struct LoaderCall {
    QString operation;
    std::function<QVariantMap(Idorv_Loader&)> run;
    QVariantMap expected;
};

const QList<LoaderCall>& loaderCalls();
const LoaderCall& loaderCall(const QString& operation);

// The arguments of the WriteLot fixture, shared with the benchmark.
struct WriteLotArguments {
    QStringList dataArr;
    QStringList uslPostArr;
    QStringList cargoArr;
    QString sessionKey;
};
WriteLotArguments writeLotArguments();
