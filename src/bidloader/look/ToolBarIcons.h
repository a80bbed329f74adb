#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QProxyStyle>
#include <QStyle>

// The icons of the main window's tool bar: the style's standard icons, rendered at build time at the
// tool bar's size (24 pixels; 48 on screens of double density) and compiled in as the painter's own
// pixel format, so that showing the window neither decodes nor converts an image: each pixmap is
// made over the compiled-in pixels. Decoding would also load every image-format plugin installed
// (gif, ico, jpeg and their libraries), which start-up never needs.

// An image compiled in: premultiplied ARGB32 pixels, one 32-bit word each, rows of bytesPerLine bytes.
struct BakedImage {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    const unsigned int* pixels = nullptr;
};

// The baked image as a QImage over its compiled-in pixels (no copy); null for an empty BakedImage.
QImage bakedImage(const BakedImage& image);

// The icon at the tool bar's size; the style's own icon when none was baked for it.
QIcon toolBarIcon(QStyle::StandardPixmap standardPixmap, const QStyle* style);

// The application's style, drawing as its base style does, with the images the base would decode
// (loading the image-format plugins) baked in instead: the tool bar's and menu bar's extension-button
// icons and the arrows of the consignee form's move buttons (every size the style holds), and the
// Fusion group box's frame (from the same resource the style reads). Install it before the first
// window is made.
class BakedIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap standardPixmap, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

private:
    bool baseIsFusion() const;
};

// The image baked for the icon at that size (24 or 48), empty when there is none. Generated.
BakedImage bakedStandardIcon(QStyle::StandardPixmap standardPixmap, int size);

// Every image the style holds of an icon baked at every size (an extension button's, a move
// button's arrow), empty for other icons. Generated.
QList<BakedImage> bakedStandardIconImages(QStyle::StandardPixmap standardPixmap);

// The image the Fusion style frames a group box with, empty where the toolkit has none. Generated.
BakedImage bakedFusionGroupBoxImage();
