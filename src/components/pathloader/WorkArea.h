#pragma once

#include <QRect>

class QWidget;

namespace pathloader {

// The desktop's work area (the screen without panels and docks) of the screen the form is on, or of
// the primary screen.
QRect GetWorkArea(const QWidget* form = nullptr);

// Where a form of `height` stays centred on its old centre (old top and height) without leaving the
// work area: its new top, truncating toward zero, not above the area's top and, when its bottom
// would pass the area's bottom, flush with that bottom.
int keptCentreTop(int oldTop, int oldHeight, int newHeight, const QRect& workArea);

} // namespace pathloader
