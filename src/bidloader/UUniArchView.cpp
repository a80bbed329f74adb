#include "bidloader/UUniArchView.h"

TUniArchView::TUniArchView(QWidget* parent)
    : TUniView(parent)
{
}
