// The main window's tool-bar icons: the style's standard icons baked at the tool bar's size.
#include "support/TestMain.h"

#include "bidloader/ToolBarIcons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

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
};

HV_TEST_MAIN(TestToolBarIcons)
#include "tst_toolbaricons.moc"
