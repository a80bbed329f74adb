// The header of the main window's grids: sections sized to their captions in the header's own
// font, following the captions and the font when they change.
#include "support/TestMain.h"

#include "bidloader/look/PlainHeaderView.h"

#include <QStandardItemModel>
#include <QTableView>

namespace {

// Shows a small table under a PlainHeaderView, and the tests compare section widths with the
// captions' widths in the header's font. Each test builds its own grid, so a changed caption or
// font does not reach the next one. Changes are waited for with QTRY_VERIFY, as the header may
// resize only once events are handled.
struct Grid {
    QTableView view;
    QStandardItemModel model { 1, 3 };
    // Handed to the view in the constructor, which then owns and deletes it.
    PlainHeaderView* header = new PlainHeaderView(Qt::Horizontal);

    Grid()
    {
        view.setHorizontalHeader(header);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        model.setHorizontalHeaderLabels({ QStringLiteral("ФИО трейдера"), QStringLiteral("Рег. №"),
            QStringLiteral("Участник биржевой торговли") });
        view.setModel(&model);
        view.resize(900, 100);
        view.show();
    }

    bool captionFits(int section) const
    {
        const QString caption = model.headerData(section, Qt::Horizontal).toString();
        // "At least" and not "equal", because the style adds margins around the caption.
        return header->sectionSize(section) >= header->fontMetrics().horizontalAdvance(caption);
    }
};

} // namespace

class TestPlainHeaderView : public QObject {
    Q_OBJECT

private slots:
    void sectionsFitTheirCaptions()
    {
        Grid grid;
        QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
        for (int section = 0; section < grid.model.columnCount(); ++section)
            QVERIFY2(grid.captionFits(section), qPrintable(QString::number(section)));
        // A longer caption is longer than the shorter one, whatever the style's margins.
        QVERIFY(grid.header->sectionSize(2) > grid.header->sectionSize(1));
    }

    void sectionFollowsItsCaption()
    {
        Grid grid;
        // Taken before the change, as the test asks for growth and not for a fixed width.
        const int before = grid.header->sectionSize(1);
        grid.model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Регистрационный номер трейдера"));
        QTRY_VERIFY(grid.header->sectionSize(1) > before);
        QVERIFY(grid.captionFits(1));
    }

    void sectionsFollowTheFont()
    {
        Grid grid;
        const int before = grid.header->sectionSize(2);
        QFont larger = grid.header->font();
        // Doubling needs a font sized in points; pointSize() is -1 for one sized in pixels.
        larger.setPointSize(larger.pointSize() * 2);
        // Set on the view and not on the header, which has to take it over as a child widget.
        grid.view.setFont(larger);
        QTRY_VERIFY(grid.header->sectionSize(2) > before);
        QVERIFY(grid.captionFits(2));
    }
};

HV_TEST_MAIN(TestPlainHeaderView)
#include "tst_plainheaderview.moc"
