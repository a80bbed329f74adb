#pragma once

#include "bidloader/entryform/frames/LotFrame.h"

#include <QHash>

class QLineEdit;

// A frame for tests of the frame interface: it shows the name of the frame it stands for, keeps one
// typed text per lot and saves or cancels it with "Сохранить" and "Отменить". It sends nothing with a
// lot and has no record at the exchange to take over.
class StandInFrame : public LotFrame {
    Q_OBJECT
public:
    enum class CellWrite { Text, None };

    // `frameClass` is the frame it stands for; with CellWrite::None a save leaves the cell alone,
    // as the frame it stands for writes the rows itself.
    StandInFrame(const QString& frameClass, CellWrite cellWrite, QWidget* parent = nullptr);

    // Its own store of one text per lot.
    void addLot(int lotKey);
    void removeLot(int lotKey);
    bool hasLot(int lotKey) const;
    QStringList wireArray(int lotKey) const;
    void loadStoredLot(int storedLotId, int lotKey, bool fromArchive);
    std::optional<QString> cellText() const override;

    // The text saved for the lot; empty when none was.
    QString savedText(int lotKey) const { return m_texts.value(lotKey); }

protected:
    void loadForEdit(int lotKey, const LotEditContext& context) override;

private:
    void save();

    CellWrite m_cellWrite;
    QLineEdit* m_text;
    QHash<int, QString> m_texts;
};
