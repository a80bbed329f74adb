/*
 * Finds services and their operations by exact, case-sensitive name, giving null for an unknown
 * one.
 */
#include "ServiceContract.h"

#include "LoaderService.h"
#include "NoticeService.h"
#include "PathLoaderService.h"
#include "UpdateService.h"

namespace fakeexchange {

const OperationSpec* ServiceSpec::operation(const QString& wanted) const
{
    for (const OperationSpec& op : operations) {
        if (op.name == wanted)
            return &op;
    }
    return nullptr;
}

const ServiceSpec* findService(const QString& name)
{
    // Built on the first call. The list keeps addresses, so each function must return an object
    // that outlives every lookup.
    static const QList<const ServiceSpec*> services
        = { &loaderService(), &pathLoaderService(), &updateService(), &noticeService() };
    for (const ServiceSpec* service : services) {
        if (service->name == name)
            return service;
    }
    return nullptr;
}

} // namespace fakeexchange
