/*
 * Constructs the archive view by handing its arguments to TUniView, adding no state.
 */
#include "bidloader/UUniArchView.h"

TUniArchView::TUniArchView(QWidget* parent)
    : TUniView(parent)
{
}

TUniArchView::TUniArchView(int bidType, int typeMarket, int clientGrid, QWidget* parent)
    : TUniView(bidType, typeMarket, clientGrid, parent)
{
}
