// The lot-information panel shows the exchange's values and the classifier's name as text in its
// hints, whatever markup they carry.
#include "support/NamedChild.h"
#include "support/ShownText.h"
#include "support/TestMain.h"

#include "bidloader/views/LotInfoPanel.h"

#include <QCursor>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

using testsupport::named;

class TestLotInfoPanel : public QObject {
    Q_OBJECT
private slots:
    void valueHintsShowTheValueAsText()
    {
        LotInfoPanel panel;
        const QString value = testsupport::withMarkup(QStringLiteral("Пшеница продовольственная"));
        panel.setLotRows({ { QStringLiteral("Наименование товара"), value },
            { QStringLiteral("Количество"), QStringLiteral("40") } });
        QTreeWidget* list = named<QTreeWidget>(panel, "cxTreeList3");
        QCOMPARE(list->topLevelItem(0)->text(1), value);
        QCOMPARE(testsupport::shownToolTip(list->topLevelItem(0)->toolTip(1)), value);
        QCOMPARE(testsupport::shownToolTip(list->topLevelItem(1)->toolTip(1)), QStringLiteral("40"));
    }

    void classifierHintShowsTheNameAsText()
    {
        LotInfoPanel panel;
        panel.resize(400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.setLotRows({ { QStringLiteral("Код ОКРБ"), QStringLiteral("01.11.11") } });
        QTreeWidget* list = named<QTreeWidget>(panel, "cxTreeList3");
        list->setCurrentItem(list->topLevelItem(0));
        QCursor::setPos(list->viewport()->mapToGlobal(list->visualItemRect(list->topLevelItem(0)).center()));
        // The hint shows at most once a second: the first second after the panel is made is over.
        QTRY_VERIFY(!named<QTimer>(panel, "Timer1")->isActive());

        const QString name = testsupport::withMarkup(QStringLiteral("Пшеница мягкая"));
        panel.showClassifierHint(name);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(testsupport::shownToolTip(QToolTip::text()), name);
        QToolTip::hideText();
    }
};

HV_TEST_MAIN(TestLotInfoPanel)
#include "tst_lotinfopanel.moc"
