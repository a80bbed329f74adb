#pragma once

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QString>

#include <optional>
#include <vector>

// The goods of a lot of the address-deal stage and how their volumes are tied: the user changes the
// volume of one basis good (the base), every other good then gets a volume in proportion to its
// offered volume and a range the user may change it within. The rules alone, without controls.
class AddressVolumes {
public:
    enum class Basis { Other = 0, Basis = 1 };

    // One good of the lot.
    struct Good {
        QPersistentModelIndex row; // the lot's row it came from, and goes back to
        QString id; // "ID_GOOD"
        QString name;
        double volume = 0; // V
        double offered = 0; // O: the volume the lot was offered with
        bool basis = false; // B
        bool base = false; // L = 1: the basis good chosen as the base
        bool putBack = false; // L = 0: a basis good a reset put back to its offered volume
        std::optional<double> min;
        std::optional<double> max; // none: no bound
    };

    // What became of a typed volume: accepted, or refused with the message the user is shown (the
    // cell keeps its value).
    struct Outcome {
        bool accepted = false;
        QString message;
    };

    // The goods in the order of their identifiers; goods of equal identifiers keep the lot's order.
    void setGoods(std::vector<Good> goods);
    const std::vector<Good>& goods() const { return m_goods; }
    // The good chosen as the base; -1 when none is.
    int baseIndex() const;

    // The ranges rebuilt for the volumes as they stand (a saved lot opened again): the base's volume
    // is put through the rules while every volume stays as it is. Nothing is said.
    void rebuildRanges();
    // The user typed `volume` for good `index`.
    Outcome typeVolume(int index, double volume);
    // May the user change the volume of good `index`: another good only after the base was chosen.
    bool mayEdit(int index) const;
    // Every good back to its offered volume, no ranges, no base: the basis goods are marked put back.
    void resetToArchVolumes();

private:
    Outcome changeBase(int index, double volume, bool keepVolumes);
    Outcome changeBasis(int index, double volume) const;
    Outcome changeOther(int index, double volume) const;
    // An accepted volume of a good that is not the base is its new volume.
    Outcome kept(int index, double volume, const Outcome& outcome);
    // A good's volume in proportion to the base's; none when the base was offered with no volume.
    std::optional<double> proportional(int index, double baseVolume, int base) const;

    std::vector<Good> m_goods;
};

namespace addressvolumes {

// A volume may be at most three times the offered one, and more than nothing.
bool isVolumeAllowed(double offered, double volume);

// A volume as the range messages write it: to 4 decimals, "," as decimal separator, no groups.
QString plainNumber(double value);

} // namespace addressvolumes
