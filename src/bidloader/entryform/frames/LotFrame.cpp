#include "bidloader/entryform/frames/LotFrame.h"

LotFrame::LotFrame(QWidget* parent)
    : QFrame(parent)
{
}

void LotFrame::beginEdit(int lotKey, const LotEditContext& context)
{
    m_editing = true;
    m_saved = false;
    m_lotKey = lotKey;
    m_context = context;
    loadForEdit(lotKey, context);
}

void LotFrame::endEdit()
{
    m_editing = false;
    m_context = {};
}

void LotFrame::finishSaved()
{
    m_saved = true;
    emit saved();
}

void LotFrame::finishCancelled()
{
    emit cancelled();
}
