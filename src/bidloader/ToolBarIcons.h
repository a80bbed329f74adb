#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QStyle>

// The icons of the main window's tool bar: the style's standard icons, rendered at build time at the
// tool bar's size (24 pixels; 48 on screens of double density) and compiled in, so that showing the
// window decodes one small image per button instead of every size the style holds of each icon.

// The icon at the tool bar's size; the style's own icon when none was baked for it.
QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style);

// The PNG bytes baked for the icon at that size (24 or 48), empty when there are none. Generated.
QByteArrayView bakedStandardIcon(QStyle::StandardPixmap standardPixmap, int size);
