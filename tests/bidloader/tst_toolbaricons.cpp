// The main window's tool-bar icons: the style's standard icons baked at the tool bar's size.
#include "support/TestMain.h"

#include "bidloader/look/ToolBarIcons.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

#include <functional>
#include <memory>

namespace {

// What drawing does on a white image of that size.
QImage drawn(QSize size, const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

} // namespace

class TestToolBarIcons : public QObject {
    Q_OBJECT

private slots:
    void bakedIconIsTheStylesAtTheToolBarSize_data()
    {
        QTest::addColumn<int>("standardPixmap");
        QTest::newRow("connect") << int(QStyle::SP_DriveNetIcon);
        QTest::newRow("add") << int(QStyle::SP_FileIcon);
        QTest::newRow("delete") << int(QStyle::SP_TrashIcon);
        QTest::newRow("seek") << int(QStyle::SP_BrowserReload);
        QTest::newRow("notices") << int(QStyle::SP_MessageBoxInformation);
        QTest::newRow("start prices") << int(QStyle::SP_DialogApplyButton);
    }

    // One size decoded, and the same pixels as the style gives at that size (never larger: a 16-pixel
    // icon stays 16 pixels).
    void bakedIconIsTheStylesAtTheToolBarSize()
    {
        QFETCH(int, standardPixmap);
        const auto sp = QStyle::StandardPixmap(standardPixmap);
        QStyle* style = QApplication::style();
        const QIcon icon = toolBarIcon(sp, style);
        QCOMPARE(icon.availableSizes().size(), 1);
        const QImage baked = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn
            = style->standardIcon(sp).pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(baked, drawn);
    }

    // A standard pixmap without a baked image (the style has none to bake) is the style's own.
    void unbakedIconIsTheStyles()
    {
        QVERIFY(bakedImage(bakedStandardIcon(QStyle::SP_CustomBase, 24)).isNull());
        QVERIFY(toolBarIcon(QStyle::SP_CustomBase, QApplication::style()).isNull());
    }

    // The icon's pixmap shows the compiled-in pixels themselves: nothing decoded, converted or copied.
    void bakedIconIsNotCopied()
    {
        const BakedImage baked = bakedStandardIcon(QStyle::SP_TrashIcon, 24);
        QVERIFY(baked.pixels);
        const QPixmap pixmap = toolBarIcon(QStyle::SP_TrashIcon, QApplication::style()).pixmap(QSize(24, 24));
        QCOMPARE(pixmap.size(), QSize(baked.width, baked.height));
        QCOMPARE(
            static_cast<const void*>(pixmap.toImage().constBits()), static_cast<const void*>(baked.pixels));
    }

    // The icons baked at every size (the extension buttons' in both directions of the tool bar, the
    // consignee form's move arrows) hold the same images as the style's, size for size.
    void everySizeIconsAreTheStyles_data()
    {
        QTest::addColumn<int>("standardPixmap");
        QTest::newRow("horizontal extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::newRow("arrow right") << int(QStyle::SP_ArrowRight);
        QTest::newRow("arrow left") << int(QStyle::SP_ArrowLeft);
    }

    void everySizeIconsAreTheStyles()
    {
        QFETCH(int, standardPixmap);
        const auto sp = QStyle::StandardPixmap(standardPixmap);
        BakedIconStyle baked(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QIcon ours = baked.standardIcon(sp);
        const QIcon theirs = fusion->standardIcon(sp);
        QVERIFY(!bakedStandardIconImages(sp).isEmpty());
        QCOMPARE(ours.availableSizes(), theirs.availableSizes());
        for (const QSize size : theirs.availableSizes()) {
            QCOMPARE(ours.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                theirs.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
        }
    }

    // A group box's frame: the same pixels as the Fusion style draws, with a title, without one and
    // with a check box; tall; smaller than the image's border; away from the painter's origin;
    // through a painter that smooths pixmaps; and through one that scales.
    void groupBoxFrameIsFusions_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("smooth");
        QTest::addColumn<qreal>("scale");
        const QString title = QStringLiteral("Сессия");
        const QSize size(180, 90);
        QTest::newRow("titled") << title << false << size << QPoint() << false << 1.0;
        QTest::newRow("untitled") << QString() << false << size << QPoint() << false << 1.0;
        QTest::newRow("checkable") << QString() << true << size << QPoint() << false << 1.0;
        QTest::newRow("tall") << title << false << QSize(300, 400) << QPoint() << false << 1.0;
        QTest::newRow("small") << QString() << false << QSize(10, 12) << QPoint() << false << 1.0;
        QTest::newRow("moved") << title << false << size << QPoint(10, 125) << false << 1.0;
        QTest::newRow("smooth") << title << false << size << QPoint() << true << 1.0;
        QTest::newRow("smooth, tall and moved")
            << title << false << QSize(1260, 300) << QPoint(10, 125) << true << 1.0;
        QTest::newRow("scaled") << title << false << size << QPoint() << false << 2.0;
    }

    void groupBoxFrameIsFusions()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        QFETCH(QSize, size);
        QFETCH(QPoint, offset);
        QFETCH(bool, smooth);
        QFETCH(qreal, scale);
        BakedIconStyle baked(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QGroupBox box(title);
        box.setCheckable(checkable);
        box.resize(size);
        QStyleOptionFrame option;
        option.initFrom(&box);
        const QSize imageSize = (size + QSize(offset.x(), offset.y())) * scale;
        const auto draw = [&](const QStyle& style) {
            return drawn(imageSize, [&](QPainter& painter) {
                painter.scale(scale, scale);
                painter.translate(offset);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                style.drawPrimitive(QStyle::PE_FrameGroupBox, &option, &painter, &box);
            });
        };
        const QImage theirs = draw(*fusion);
        QVERIFY(theirs != drawn(imageSize, [](QPainter&) {}));
        QCOMPARE(draw(baked), theirs);
    }
};

HV_TEST_MAIN(TestToolBarIcons)
#include "tst_toolbaricons.moc"
