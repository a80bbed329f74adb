/*
 * Typed texts live in a hash keyed by lot, and one line edit serves whichever lot is open. Loading
 * fills the edit, saving stores its trimmed text and then calls finishSaved, and cancelling goes
 * straight to finishCancelled, leaving the hash untouched.
 */
#include "StandInFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

StandInFrame::StandInFrame(const QString& frameClass, CellWrite cellWrite, QWidget* parent)
    : LotFrame(parent)
    , m_cellWrite(cellWrite)
    , m_text(new QLineEdit(this))
{
    setFrameShape(QFrame::Box);
    auto* name = new QLabel(frameClass, this);
    name->setObjectName(QStringLiteral("FrameName"));
    m_text->setObjectName(QStringLiteral("StandInText"));
    auto* save = new QPushButton(QStringLiteral("Сохранить"), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    auto* cancel = new QPushButton(QStringLiteral("Отменить"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(save, &QPushButton::clicked, this, &StandInFrame::save);
    connect(cancel, &QPushButton::clicked, this, &StandInFrame::finishCancelled);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
}

void StandInFrame::addLot(int lotKey)
{
    // Adding a lot again resets its text to empty.
    m_texts.insert(lotKey, QString());
}

void StandInFrame::removeLot(int lotKey)
{
    m_texts.remove(lotKey);
}

bool StandInFrame::hasLot(int lotKey) const
{
    return m_texts.contains(lotKey);
}

QStringList StandInFrame::wireArray(int) const
{
    return {};
}

void StandInFrame::loadStoredLot(int, int, bool) { }

std::optional<QString> StandInFrame::cellText() const
{
    // An empty string would still be a text for the cell; nullopt is how no text is reported.
    if (m_cellWrite == CellWrite::None)
        return std::nullopt;
    return m_text->text().trimmed();
}

void StandInFrame::loadForEdit(int lotKey, const LotEditContext& context)
{
    // Presence decides, not content: a lot added but never saved opens empty, even if
    // context.cellText holds "5".
    m_text->setText(m_texts.contains(lotKey) ? m_texts.value(lotKey) : context.cellText);
}

void StandInFrame::save()
{
    // Insert also creates the entry for a lot never added, so hasLot is true afterwards.
    m_texts.insert(editedLot(), m_text->text().trimmed());
    finishSaved();
}
