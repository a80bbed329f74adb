// The interface font names the family that Tahoma resolves to on this machine, so that it draws
// exactly what a font asked for as Tahoma draws, and it leaves Tahoma's substitutes in place for the
// fonts the other windows make by name.
#include "platform/gui/InterfaceFont.h"
#include "support/TestMain.h"

#include <QFontDatabase>
#include <QFontInfo>

class TestInterfaceFont : public QObject {
    Q_OBJECT

private slots:
    void drawsWhatTahomaDraws_data()
    {
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("8 pt") << 8 << false;
        QTest::newRow("8 pt bold") << 8 << true;
        QTest::newRow("10 pt") << 10 << false;
    }

    void drawsWhatTahomaDraws()
    {
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QFont font = platform::interfaceFont(pointSize);
        QCOMPARE(font.pointSize(), pointSize);
        QVERIFY2(QFontDatabase::families().contains(font.family(), Qt::CaseInsensitive)
                || font.family() == QLatin1String("Tahoma"),
            qPrintable(font.family()));
        QFont byName(QStringLiteral("Tahoma"), pointSize);
        font.setBold(bold);
        byName.setBold(bold);
        const QFontInfo drawn(font);
        const QFontInfo drawnByName(byName);
        QCOMPARE(drawn.family(), drawnByName.family());
        QCOMPARE(drawn.styleName(), drawnByName.styleName());
        QCOMPARE(drawn.pixelSize(), drawnByName.pixelSize());
        QCOMPARE(QFontMetrics(font).horizontalAdvance(QStringLiteral("Секция сельхозпродукции 0123")),
            QFontMetrics(byName).horizontalAdvance(QStringLiteral("Секция сельхозпродукции 0123")));
    }

    void keepsTahomaSubstitutes()
    {
        platform::interfaceFont(8);
        platform::interfaceFont(8);
        const QStringList substitutes = QFont::substitutes(QStringLiteral("Tahoma"));
        QCOMPARE(
            substitutes, QStringList({ QStringLiteral("liberation sans"), QStringLiteral("dejavu sans") }));
    }
};

HV_TEST_MAIN(TestInterfaceFont)
#include "tst_interfacefont.moc"
