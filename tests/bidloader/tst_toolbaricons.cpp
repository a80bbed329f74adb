// The main window's tool-bar icons: the style's standard icons baked at the tool bar's size.
#include "support/TestMain.h"

#include "bidloader/ToolBarIcons.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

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
        QVERIFY(bakedStandardIcon(QStyle::SP_CustomBase, 24).isEmpty());
        QVERIFY(toolBarIcon(QStyle::SP_CustomBase, QApplication::style()).isNull());
    }

    // The extension buttons' icons hold the same images as the style's, size for size, in both
    // directions of the tool bar.
    void extensionIconsAreTheStyles_data()
    {
        QTest::addColumn<int>("standardPixmap");
        QTest::newRow("horizontal") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton);
    }

    void extensionIconsAreTheStyles()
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
    // with a check box.
    void groupBoxFrameIsFusions_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("titled") << QStringLiteral("Сессия") << false;
        QTest::newRow("untitled") << QString() << false;
        QTest::newRow("checkable") << QString() << true;
    }

    void groupBoxFrameIsFusions()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        BakedIconStyle baked(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QGroupBox box(title);
        box.setCheckable(checkable);
        box.resize(180, 90);
        QStyleOptionFrame option;
        option.initFrom(&box);
        const auto draw = [&](const QStyle& style) {
            QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            style.drawPrimitive(QStyle::PE_FrameGroupBox, &option, &painter, &box);
            return image;
        };
        const QImage theirs = draw(*fusion);
        QVERIFY(theirs != QImage(box.size(), QImage::Format_ARGB32_Premultiplied));
        QCOMPARE(draw(baked), theirs);
    }
};

HV_TEST_MAIN(TestToolBarIcons)
#include "tst_toolbaricons.moc"
