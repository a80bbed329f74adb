/*
 * Keeps the state of one edit and passes its end to the host through signals. beginEdit() sets the
 * state before loadForEdit() runs, so the loading code can already read it, and a failed load
 * undoes the edit.
 */
#include "bidloader/entryform/frames/LotFrame.h"

#include "platform/Error.h"
#include "platform/gui/MessageBox.h"

LotFrame::LotFrame(QWidget* parent)
    : QFrame(parent)
{
}

bool LotFrame::beginEdit(int lotKey, const LotEditContext& context)
{
    m_editing = true;
    m_saved = false;
    m_lotKey = lotKey;
    m_context = context;
    if (runStep([&] { loadForEdit(lotKey, context); }))
        return true;
    endEdit();
    return false;
}

void LotFrame::endEdit()
{
    m_editing = false;
    m_context = {};
}

void LotFrame::finishSaved()
{
    // Set before the signal, so a slot that asks wasSaved() gets true.
    m_saved = true;
    emit saved();
}

void LotFrame::finishCancelled()
{
    emit cancelled();
}

bool LotFrame::runStep(const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const std::exception& error) {
        platform::MessageBox::showError(platform::messageOf(error));
        return false;
    }
}
