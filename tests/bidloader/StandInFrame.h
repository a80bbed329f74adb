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

    void addLot(int lotKey) override;
    void removeLot(int lotKey) override;
    bool hasLot(int lotKey) const override;
    QStringList wireArray(int lotKey) const override;
    void loadStoredLot(int storedLotId, int lotKey, bool fromArchive) override;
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
