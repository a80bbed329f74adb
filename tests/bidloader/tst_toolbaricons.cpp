// The main window's tool-bar icons: the style's standard icons baked at the tool bar's size.
#include "support/TestMain.h"

#include "bidloader/look/ToolBarIcons.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>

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

// The threads of this process.
qsizetype threadCount()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// A main window's tool bar, as its paint event hands it to the style.
QStyleOptionToolBar toolBarOption(
    Qt::ToolBarArea area, QStyleOptionToolBar::ToolBarPosition position, int width)
{
    QStyleOptionToolBar option;
    option.rect = QRect(0, 0, width, 36);
    option.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    option.toolBarArea = area;
    option.positionOfLine = position;
    option.positionWithinLine = QStyleOptionToolBar::OnlyOne;
    return option;
}

} // namespace

class TestToolBarIcons : public QObject {
    Q_OBJECT

private slots:
    // First, while no drawing of the style's own has started the toolkit's painting threads: the
    // main window's top tool bar, a wide header section and a tall group box's frame are drawn
    // without them.
    void firstPaintStaysOnThisThread()
    {
        BakedIconStyle baked(QStringLiteral("Fusion"));
        QMainWindow window;
        auto* toolBar = window.addToolBar(QStringLiteral("commands"));
        const QStyleOptionToolBar option
            = toolBarOption(Qt::TopToolBarArea, QStyleOptionToolBar::OnlyOne, 1600);
        QGroupBox box(QStringLiteral("Сессия"));
        box.resize(1600, 600);
        QStyleOptionFrame frame;
        frame.initFrom(&box);
        QStyleOptionHeader section;
        section.rect = QRect(0, 40, 1600, 24);
        section.position = QStyleOptionHeader::Beginning;
        const qsizetype threads = threadCount();
        drawn(QSize(1600, 600), [&](QPainter& painter) {
            baked.drawControl(QStyle::CE_ToolBar, &option, &painter, toolBar);
            baked.drawControl(QStyle::CE_HeaderSection, &section, &painter);
            baked.drawPrimitive(QStyle::PE_FrameGroupBox, &frame, &painter, &box);
        });
        QCOMPARE(threadCount(), threads);
    }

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
    // with a check box; taller than one fill's rows; smaller than the image's border; away from the
    // painter's origin; through a painter that smooths pixmaps; and through one that scales (where
    // the style's own stretching draws it).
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

    // A header section: the same pixels as the Fusion style draws, in every place of a horizontal
    // header, in a vertical one, as the target of a dragged section and with a window gradient.
    void headerSectionIsFusions_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("dragTarget");
        QTest::addColumn<bool>("windowGradient");
        QTest::addColumn<qreal>("scale");
        const std::pair<const char*, QStyleOptionHeader::SectionPosition> positions[] = {
            { "only one", QStyleOptionHeader::OnlyOneSection },
            { "beginning", QStyleOptionHeader::Beginning },
            { "middle", QStyleOptionHeader::Middle },
            { "end", QStyleOptionHeader::End },
        };
        for (const auto& [name, position] : positions) {
            QTest::addRow("horizontal, %s", name)
                << int(Qt::Horizontal) << int(position) << false << false << 1.0;
            QTest::addRow("vertical, %s", name)
                << int(Qt::Vertical) << int(position) << false << false << 1.0;
        }
        QTest::newRow("drag target") << int(Qt::Horizontal) << int(QStyleOptionHeader::Middle) << true
                                     << false << 1.0;
        QTest::newRow("window gradient")
            << int(Qt::Horizontal) << int(QStyleOptionHeader::Middle) << false << true << 1.0;
        QTest::newRow("scaled") << int(Qt::Horizontal) << int(QStyleOptionHeader::Middle) << false << false
                                << 2.0;
    }

    void headerSectionIsFusions()
    {
        QFETCH(int, orientation);
        QFETCH(int, position);
        QFETCH(bool, dragTarget);
        QFETCH(bool, windowGradient);
        QFETCH(qreal, scale);
        BakedIconStyle baked(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QStyleOptionHeaderV2 option;
        option.palette = fusion->standardPalette();
        if (windowGradient) {
            QLinearGradient gradient(0, 0, 0, 1);
            gradient.setCoordinateMode(QGradient::ObjectMode);
            gradient.setColorAt(0, Qt::darkCyan);
            gradient.setColorAt(1, Qt::yellow);
            option.palette.setBrush(QPalette::Window, gradient);
        }
        option.rect = QRect(3, 5, 300, 26);
        option.orientation = Qt::Orientation(orientation);
        option.position = QStyleOptionHeader::SectionPosition(position);
        option.isSectionDragTarget = dragTarget;
        const auto draw = [&](const QStyle& style) {
            return drawn(QSize(310, 40) * scale, [&](QPainter& painter) {
                painter.scale(scale, scale);
                style.drawControl(QStyle::CE_HeaderSection, &option, &painter);
            });
        };
        QCOMPARE(draw(baked), draw(*fusion));
    }

    // A tool bar's bevel: the same pixels as the Fusion style draws, in every place of a main window's
    // line of tool bars, at the top, the bottom and a side, and for a tool bar outside a main window.
    void toolBarIsFusions_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("inMainWindow");
        QTest::addColumn<qreal>("scale");
        const std::pair<const char*, QStyleOptionToolBar::ToolBarPosition> positions[] = {
            { "only one", QStyleOptionToolBar::OnlyOne },
            { "beginning", QStyleOptionToolBar::Beginning },
            { "middle", QStyleOptionToolBar::Middle },
            { "end", QStyleOptionToolBar::End },
        };
        for (const auto& [name, position] : positions) {
            QTest::addRow("top, %s", name) << int(Qt::TopToolBarArea) << int(position) << true << 1.0;
            QTest::addRow("bottom, %s", name) << int(Qt::BottomToolBarArea) << int(position) << true << 1.0;
        }
        QTest::newRow("left") << int(Qt::LeftToolBarArea) << int(QStyleOptionToolBar::OnlyOne) << true << 1.0;
        QTest::newRow("outside a main window")
            << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::OnlyOne) << false << 1.0;
        QTest::newRow("scaled") << int(Qt::TopToolBarArea) << int(QStyleOptionToolBar::OnlyOne) << true
                                << 2.0;
    }

    void toolBarIsFusions()
    {
        QFETCH(int, area);
        QFETCH(int, position);
        QFETCH(bool, inMainWindow);
        QFETCH(qreal, scale);
        BakedIconStyle baked(QStringLiteral("Fusion"));
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QMainWindow window;
        QToolBar loose;
        QToolBar* toolBar = inMainWindow ? window.addToolBar(QStringLiteral("commands")) : &loose;
        QStyleOptionToolBar option
            = toolBarOption(Qt::ToolBarArea(area), QStyleOptionToolBar::ToolBarPosition(position), 400);
        if (area == Qt::LeftToolBarArea) {
            option.rect = option.rect.transposed();
            option.state &= ~QStyle::State_Horizontal;
        }
        const auto draw = [&](const QStyle& style) {
            return drawn(option.rect.size() * scale, [&](QPainter& painter) {
                painter.scale(scale, scale);
                style.drawControl(QStyle::CE_ToolBar, &option, &painter, toolBar);
            });
        };
        QCOMPARE(draw(baked), draw(*fusion));
    }
};

HV_TEST_MAIN(TestToolBarIcons)
#include "tst_toolbaricons.moc"
