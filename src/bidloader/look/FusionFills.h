#pragma once

#include <QMargins>
#include <QPixmap>
#include <QRect>

class QPainter;
class QStyleOptionHeader;
class QStyleOptionToolBar;

// Drawings of the Fusion style with plain rectangle fills where the style draws lines or stretches
// an image: the same pixels for less work at the first paint. The raster engine hands a translucent
// fill of more than about a hundred spans to a pool of threads, and a line gives a span per pixel:
// starting those threads costs more than the whole drawing. Each returns false, having drawn
// nothing, where it cannot promise the same pixels (a painter that scales or antialiases); the
// caller then draws as the style does.

// The pixmap's border stretched over target as qDrawBorderPixmap does (margins both in the pixmap
// and in target), for a pixmap whose centre is of one colour: the border's parts drawn as it draws
// them, the large centre as a fill.
bool fillBorderImage(QPainter* painter, const QRect& target, const QMargins& margins, const QPixmap& pixmap);

// A header section: Fusion's gradient and its lines, drawn straight (Fusion draws them into a
// cached pixmap first, one per size of section).
bool fillHeaderSection(QPainter* painter, const QStyleOptionHeader& option);

// A main-window tool bar at the top or the bottom: Fusion's gradient and its light and dark lines.
bool fillHorizontalToolBar(QPainter* painter, const QStyleOptionToolBar& option);
