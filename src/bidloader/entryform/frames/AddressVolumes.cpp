/*
 * Checks the volumes typed for a lot's goods and recomputes the goods tied to them. typeVolume()
 * sends a typed volume to one of three rule sets: for the base, for another basis good, or for a
 * good that is not a basis good. An accepted base change rewrites the volumes and ranges of the
 * other goods, and later checks of those goods read the ranges it left behind. Goods are addressed
 * by their index after the sort in setGoods(), so that call comes first; rebuildRanges() follows
 * when the goods already carry a base.
 */
#include "bidloader/entryform/frames/AddressVolumes.h"

#include "bidloader/datamodule/sumAndRound.h"

#include <algorithm>

namespace addressvolumes {

// With 100 offered, 300 passes and 300.5 does not. With 0 offered no volume passes, since it would
// have to be above 0 and at most 0.
bool isVolumeAllowed(double offered, double volume)
{
    return volume > 0 && volume <= 3 * offered;
}

namespace {

QString plainText(double value)
{
    QString text = QString::number(value, 'f', 4);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return StripTrailingZeros(text);
}

} // namespace

QString plainNumber(double value)
{
    return plainText(RoundToPowerOfTen(-4, value));
}

} // namespace addressvolumes

using addressvolumes::isVolumeAllowed;
using addressvolumes::plainNumber;

namespace {

const QString kOverMaximum = QStringLiteral("Объем базового товара превышает максимально допустимый объем.");

// A missing bound leaves its side of the message blank, where inRange() takes it as no limit.
QString rangeMessage(const std::optional<double>& min, const std::optional<double>& max)
{
    return QStringLiteral("Введенный объем товара не соответствует допустимым значениям (")
        + (min ? plainNumber(*min) : QString()) + QStringLiteral(" <= Объем <= ")
        + (max ? plainNumber(*max) : QString()) + QStringLiteral(")!");
}

bool inRange(double volume, const std::optional<double>& min, const std::optional<double>& max)
{
    return (!min || *min <= volume) && (!max || volume <= *max);
}

AddressVolumes::Outcome accepted()
{
    return { true, {} };
}

AddressVolumes::Outcome refused(const QString& message)
{
    return { false, message };
}

} // namespace

void AddressVolumes::setGoods(std::vector<Good> goods)
{
    m_goods = std::move(goods);
    std::stable_sort(m_goods.begin(), m_goods.end(), [](const Good& a, const Good& b) {
        bool aNumber = false;
        bool bNumber = false;
        // Identifiers that both parse as numbers compare by value, so 9 comes before 10; as text
        // they would be the other way round.
        const qlonglong aId = a.id.toLongLong(&aNumber);
        const qlonglong bId = b.id.toLongLong(&bNumber);
        if (aNumber && bNumber)
            return aId < bId;
        return a.id < b.id;
    });
}

int AddressVolumes::baseIndex() const
{
    for (int i = 0; i < int(m_goods.size()); ++i) {
        if (m_goods[i].base)
            return i;
    }
    return -1;
}

void AddressVolumes::rebuildRanges()
{
    const int base = baseIndex();
    if (base >= 0)
        changeBase(base, m_goods[base].volume, true);
}

AddressVolumes::Outcome AddressVolumes::typeVolume(int index, double volume)
{
    Good& good = m_goods.at(index);
    if (good.basis) {
        // Without a base, the basis good typed first becomes it. The mark is set before the check;
        // if changeBase() refuses while the good still has its offered volume, the reset there
        // takes the mark away again.
        const int base = baseIndex();
        if (base == -1 || base == index) {
            good.base = true;
            good.putBack = false;
            return changeBase(index, volume, false);
        }
        return kept(index, volume, changeBasis(index, volume));
    }
    return kept(index, volume, changeOther(index, volume));
}

AddressVolumes::Outcome AddressVolumes::kept(int index, double volume, const Outcome& outcome)
{
    // The base does not pass through here: changeBase() stores its volume itself or resets it.
    if (outcome.accepted)
        m_goods[index].volume = volume;
    return outcome;
}

bool AddressVolumes::mayEdit(int index) const
{
    return m_goods.at(index).basis || baseIndex() >= 0;
}

void AddressVolumes::resetToArchVolumes()
{
    for (Good& good : m_goods) {
        if (good.basis) {
            good.base = false;
            good.putBack = true;
        }
        good.min.reset();
        good.max.reset();
        good.volume = good.offered;
    }
}

std::optional<double> AddressVolumes::proportional(int index, double baseVolume, int base) const
{
    const double baseOffered = m_goods[base].offered;
    if (baseOffered == 0)
        return std::nullopt;
    // With the base offered at 100 and now 50, a good offered at 40 gets 50 / (100 / 40) = 20.
    return baseVolume / (baseOffered / m_goods[index].offered);
}

AddressVolumes::Outcome AddressVolumes::changeBase(int index, double volume, bool keepVolumes)
{
    Good& base = m_goods[index];
    if (!isVolumeAllowed(base.offered, volume)) {
        if (base.volume == base.offered)
            resetToArchVolumes();
        return refused(kOverMaximum);
    }
    // Returning the base to its offered volume gives up the base: the reset clears the mark and
    // all ranges, so the next basis good typed can become the base.
    if (volume == base.offered) {
        resetToArchVolumes();
        return accepted();
    }
    // Allowed above, so the base was offered with a volume: every proportion below is defined.
    for (int i = 0; i < int(m_goods.size()); ++i) {
        Good& good = m_goods[i];
        if (i == index) {
            good.min = 0.0001;
            good.max = 3 * good.offered;
            continue;
        }
        const double share = proportional(i, volume, index).value_or(0);
        // A basis good may move 10% around its share but never above three times its offer.
        // Offered at 40 with the base raised from 100 to 300, its share is 120, and the range 108
        // to 132 is cut to 108 to 120.
        if (good.basis) {
            good.min = share - 0.1 * share;
            good.max = std::min(share + 0.1 * share, 3 * good.offered);
        } else if (volume < base.offered) {
            // With the base lowered from 100 to 50, another good offered at 40 may go from its
            // share of 20 up to 40; with the base raised, it may go from 40 upwards without limit.
            good.min = share;
            good.max = good.offered;
        } else {
            good.min = good.offered;
            good.max.reset();
        }
        if (!keepVolumes)
            good.volume = share;
    }
    base.volume = volume;
    return accepted();
}

AddressVolumes::Outcome AddressVolumes::changeBasis(int index, double volume) const
{
    const Good& good = m_goods[index];
    if (!isVolumeAllowed(good.offered, volume))
        return refused(kOverMaximum);
    if (!inRange(volume, good.min, good.max))
        return refused(rangeMessage(good.min, good.max));
    return accepted();
}

AddressVolumes::Outcome AddressVolumes::changeOther(int index, double volume) const
{
    const int base = baseIndex();
    if (base == -1)
        return refused(QStringLiteral(
            "Изменение объема иного товара возможно только после изменения объема базового товара!"));
    const Good& good = m_goods[index];
    // The offered volume is accepted before the range is looked at, but only once a base exists.
    if (volume == good.offered)
        return accepted();
    if (m_goods[base].volume >= m_goods[base].offered) {
        if (volume < good.offered) {
            QString offered = QString::number(good.offered, 'g', 15);
            offered.replace(QLatin1Char('.'), QLatin1Char(','));
            return refused(QStringLiteral("Введенный объем товара не может быть меньше ") + offered
                + QStringLiteral("!"));
        }
        return accepted();
    }
    if (!inRange(volume, good.min, good.offered))
        return refused(rangeMessage(good.min, good.max));
    return accepted();
}
