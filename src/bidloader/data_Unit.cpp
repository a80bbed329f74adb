/*
 * Defines the shared module pointer, null until assigned, and names the module.
 */
#include "bidloader/data_Unit.h"

Tdata_Mod* data_Mod = nullptr;

Tdata_Mod::Tdata_Mod(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("data_Mod"));
}
