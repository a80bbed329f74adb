// The connection menu: shown by TPathLoader when the locator offers several connections, one button
// a connection, the form growing with their number; the chosen connection's addresses are taken.
#include "support/TestMain.h"

#include "ConnectionDialogFixture.h"

#include "components/pathloader/WorkArea.h"
#include "components/pathloader/zkrPathLoaderMenuFm.h"

#include <QGroupBox>
#include <QPushButton>

using pathloader::TfmPathLoaderMenu;

namespace {

// The connection buttons of the menu in their order from top to bottom.
QList<QPushButton*> choiceButtons(const TfmPathLoaderMenu* menu)
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : child<QGroupBox>(menu, "gbChoice")->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(menu))
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    return buttons;
}

testsupport::ModalDialogDriver menuDriver(std::function<void(TfmPathLoaderMenu*)> action)
{
    return testsupport::ModalDialogDriver::of<TfmPathLoaderMenu>(
        QStringLiteral("fmPathLoaderMenu"),
        [action = std::move(action)](TfmPathLoaderMenu* menu) {
            action(menu);
            if (menu->isVisible())
                menu->close(); // a failed check must not leave the test waiting for ever
        },
        15000);
}

// Lets the connection dialog end by itself on the locator's answer.
void awaitSuccess(pathloader::TfmPathLoaderConnection* dialog)
{
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), 10000);
}

} // namespace

class TestPathLoaderMenu : public QObject {
    Q_OBJECT

    std::unique_ptr<ConnectionDialogFixture> m_fixture;

private slots:
    void initTestCase() { m_fixture = std::make_unique<ConnectionDialogFixture>(); }
    void init() { m_fixture->reset(); }
    void cleanup() { HV_VERIFY_NO_WINDOWS_LEFT(); }

    // Three connections: a button for each, in the locator's order, on a form one step taller than
    // for two; the chosen one's caption and addresses are the component's results.
    void chooseConnection()
    {
        auto loader = m_fixture->loader();
        loader->setMenuID(QStringLiteral("several"));
        Qt::WindowType type = Qt::Widget;
        auto driver = menuDriver([&](TfmPathLoaderMenu* menu) {
            type = menu->windowType();
            QCOMPARE(menu->windowTitle(), QStringLiteral("Кварис "));
            QCOMPARE(child<QGroupBox>(menu, "gbChoice")->title(), QStringLiteral("Выберите подключение:"));
            QCOMPARE(menu->size(), QSize(330, 141 + 40));
            QCOMPARE(menu->property("Tag").toInt(), 3);
            const QList<QPushButton*> buttons = choiceButtons(menu);
            QCOMPARE(buttons.size(), 3);
            const QStringList captions { QStringLiteral("Основная площадка"),
                QStringLiteral("Резервная площадка"), QStringLiteral("Учебная площадка") };
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(buttons.at(i)->text(), captions.at(i));
                QCOMPARE(buttons.at(i)->property("Tag").toInt(), i);
                QCOMPARE(buttons.at(i)->geometry(), QRect(16, 24 + 40 * i, 265, 25));
            }
            QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        });
        QVERIFY(m_fixture->execute(*loader, awaitSuccess));
        QVERIFY(driver.done());
        QCOMPARE(type, Qt::Window);
        const QString base = m_fixture->locatorUrl() + QStringLiteral("/reserve");
        QCOMPARE(loader->MenuCaption(), QStringLiteral("Резервная площадка"));
        QCOMPARE(loader->Paths(),
            (QStringList { base, base + QStringLiteral("/update"), base + QStringLiteral("/login"),
                base + QStringLiteral("/notices") }));
        QCOMPARE(loader->BasePath(), base);
    }

    // Closing the menu without a choice gives up without an error.
    void closeMenu()
    {
        auto loader = m_fixture->loader();
        loader->setMenuID(QStringLiteral("several"));
        auto driver = menuDriver([](TfmPathLoaderMenu* menu) { menu->close(); });
        QVERIFY(!m_fixture->execute(*loader, awaitSuccess));
        QVERIFY(driver.done());
        QCOMPARE(loader->ErrorMessage(), QString());
        QVERIFY(loader->Paths().isEmpty());
        QCOMPARE(loader->MenuCaption(), QString());
    }

    // Five lines make the form 3 x 40 pixels taller than two; it is centred in the work area.
    void growsWithLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        QTest::newRow("two") << 2 << 141;
        QTest::newRow("five") << 5 << 141 + 3 * 40;
    }

    void growsWithLines()
    {
        QFETCH(int, lines);
        QFETCH(int, height);
        QStringList captions;
        for (int i = 0; i < lines; ++i)
            captions.append(QStringLiteral("Подключение %1").arg(i + 1));
        auto driver = menuDriver([&](TfmPathLoaderMenu* menu) {
            QCOMPARE(menu->height(), height);
            QCOMPARE(child<QGroupBox>(menu, "gbChoice")->height(), height - 32);
            QCOMPARE(choiceButtons(menu).size(), lines);
            QVERIFY(choiceButtons(menu).last()->geometry().bottom()
                < child<QGroupBox>(menu, "gbChoice")->height());
            const QRect area = pathloader::GetWorkArea(menu);
            // Centred to within the window frame, whose size the desktop decides.
            const QPoint offCentre = menu->frameGeometry().center() - area.center();
            const QSize frame = menu->frameGeometry().size() - menu->size();
            QVERIFY2(std::abs(offCentre.x()) <= frame.width() && std::abs(offCentre.y()) <= frame.height(),
                qPrintable(QStringLiteral("%1 off the centre").arg(offCentre.manhattanLength())));
            QTest::mouseClick(choiceButtons(menu).last(), Qt::LeftButton);
        });
        QCOMPARE(pathloader::ShowConnectionMenu(QStringLiteral("Кварис "), captions), lines - 1);
        QVERIFY(driver.done());
    }
};

HV_TEST_MAIN(TestPathLoaderMenu)
#include "tst_pathloadermenu.moc"
