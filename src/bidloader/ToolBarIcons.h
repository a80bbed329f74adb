#pragma once

#include <QByteArrayView>
#include <QIcon>
#include <QList>
#include <QProxyStyle>
#include <QStyle>

// The icons of the main window's tool bar: the style's standard icons, rendered at build time at the
// tool bar's size (24 pixels; 48 on screens of double density) and compiled in, so that showing the
// window decodes one small image per button instead of every size the style holds of each icon.
// Images are decoded with their format named and no detection by content: detection loads every
// image-format plugin installed (gif, ico, jpeg and their libraries), which start-up never needs.

// The icon at the tool bar's size; the style's own icon when none was baked for it.
QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style);

// The application's style, drawing as its base style does, with the images the base would load by
// content detection decoded as PNG instead: the tool bar's and menu bar's extension-button icons come
// from the baked images (every size the style holds), the Fusion group box's frame image from the
// same resource the style reads. Install it before the first window is made.
class BakedIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardPixmap, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};

// The PNG bytes baked for the icon at that size (24 or 48), empty when there are none. Generated.
QByteArrayView bakedStandardIcon(QStyle::StandardPixmap standardPixmap, int size);

// The PNG bytes of every image the style holds of an extension-button icon, empty for other icons.
// Generated.
QList<QByteArrayView> bakedStandardIconImages(QStyle::StandardPixmap standardPixmap);
