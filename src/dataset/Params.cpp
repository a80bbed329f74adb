/*
 * Keeps provider parameters in creation order and finds them by a linear search that ignores case.
 * Both setValue overloads convert to the parameter's declared type before storing.
 */
#include "dataset/Params.h"

#include "dataset/DataSetError.h"

namespace dataset {
namespace {

// The return type follows the list: a const list yields a const pointer, so one body serves both
// find overloads. The pointer refers into the list and may dangle once parameters are added or
// cleared.
template<typename List> auto findIn(List& items, QStringView name) -> decltype(&items[0])
{
    for (auto& item : items) {
        if (name.compare(item.name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

QString paramLabel(const Param& param)
{
    return QStringLiteral("parameter \"%1\"").arg(param.name);
}

} // namespace

Param& Params::create(const QString& name, DataType type, ParamDirection direction)
{
    // The search ignores case, so an existing "Id" also blocks "ID".
    if (find(name))
        throw DataSetError(QStringLiteral("Parameter \"%1\" is already defined").arg(name));
    m_items.append(Param { name, type, direction, {} });
    // Use the reference before the next create, since appending may move the items.
    return m_items.last();
}

const Param* Params::find(QStringView name) const
{
    return findIn(m_items, name);
}

Param* Params::find(QStringView name)
{
    return findIn(m_items, name);
}

const Param& Params::byName(QStringView name) const
{
    if (const Param* param = find(name))
        return *param;
    throw DataSetError(QStringLiteral("Parameter \"%1\" not found").arg(name));
}

Param& Params::byName(QStringView name)
{
    return const_cast<Param&>(std::as_const(*this).byName(name));
}

void Params::setValue(QStringView name, const QVariant& value)
{
    Param& param = byName(name);
    // convertValue throws before the assignment takes place, so a refused value leaves the earlier
    // one in place.
    param.value = convertValue(value, param.type, paramLabel(param));
}

void Params::setValue(qsizetype index, const QVariant& value)
{
    // The list's own index operator does not report a bad index as an error that can be caught, so
    // the range is tested first.
    if (index < 0 || index >= m_items.size())
        throw DataSetError(QStringLiteral("Parameter index %1 out of range").arg(index));
    Param& param = m_items[index];
    param.value = convertValue(value, param.type, paramLabel(param));
}

} // namespace dataset
