// The addresses-and-volumes frame of the address-deal stage: the rules that tie a lot's volumes
// (as tables), and the frame driven as a user drives it on a lot of the bid-entry form: typing
// volumes into its list, the messages of refused volumes, saving into the lot's rows and opening a
// saved lot again.
#include "FrameDriving.h"

#include "bidloader/entryform/frames/AddrVolume.h"
#include "bidloader/entryform/frames/AddressVolumes.h"
#include "platform/FormatSettings.h"
#include "support/MessageBoxScript.h"
#include "support/SavePress.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace framedriving;
using testsupport::named;

namespace {

const QString kOverMaximum = QStringLiteral("Объем базового товара превышает максимально допустимый объем.");
const QString kBaseFirst
    = QStringLiteral("Изменение объема иного товара возможно только после изменения объема базового товара!");

QString range(const QString& min, const QString& max)
{
    return QStringLiteral("Введенный объем товара не соответствует допустимым значениям (%1 <= Объем <= %2)!")
        .arg(min, max);
}

// The lot of the examples: the base good (offered 10), another basis good (5) and an other good (4).
AddressVolumes exampleLot(double baseOffered = 10)
{
    std::vector<AddressVolumes::Good> goods(3);
    const double offered[] = { baseOffered, 5, 4 };
    for (int i = 0; i < 3; ++i) {
        goods[i].id = QString::number(i + 1);
        goods[i].offered = offered[i];
        goods[i].volume = offered[i];
        goods[i].basis = i < 2;
    }
    AddressVolumes volumes;
    volumes.setGoods(goods);
    return volumes;
}

QString shown(const std::optional<double>& value)
{
    return value ? addressvolumes::plainNumber(*value) : QStringLiteral("-");
}

// "volume [min..max]" of every good, and "*" on the base.
QString stateOf(const AddressVolumes& volumes)
{
    QStringList goods;
    for (const AddressVolumes::Good& good : volumes.goods())
        goods.append(QStringLiteral("%1%2 [%3..%4]")
                         .arg(good.base ? QStringLiteral("*") : QString(),
                             addressvolumes::plainNumber(good.volume), shown(good.min), shown(good.max)));
    return goods.join(QStringLiteral(", "));
}

// A typed volume: the good's place and the volume.
struct Typed {
    int good;
    double volume;
};

} // namespace

Q_DECLARE_METATYPE(QList<Typed>)

class TestAddrVolume : public QObject {
    Q_OBJECT

private:
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }
    LotFrame& frame() { return *form().frames().lotFrame(EditorKind::Volume); }
    QTreeWidget* list() { return named<QTreeWidget>(frame(), "cxTreeList1"); }

    // A lot of the address-deal stage with two positions, as the examples have it: the lot itself is
    // the base good (offered 10), the first position another basis good (5), the second an other
    // good (4); a price of 100 each.
    QModelIndex addressDealLot(double baseOffered = 10)
    {
        const QModelIndex lot = form().addLot();
        form().addPosition(lot);
        form().addPosition(lot);
        const QModelIndex rows[]
            = { lot, form().model()->index(0, 0, lot), form().model()->index(1, 0, lot) };
        const QString offered[] = { platform::FormatSettings::global().floatToText(baseOffered), "5", "4" };
        const char* names[] = { "Пшеница", "Ячмень", "Овёс" };
        for (int i = 0; i < 3; ++i) {
            form().setCell(rows[i], u"ID_GOOD", UniCell::of(QString::number(i + 1)));
            form().setCell(rows[i], u"NAME_GOOD", UniCell::of(QString::fromUtf8(names[i])));
            form().setCell(rows[i], u"LOT_VALUE", UniCell::of(offered[i]));
            form().setCell(rows[i], u"LOT_VAL_OFF", UniCell::of(offered[i]));
            form().setCell(rows[i], u"IS_BASIS_GOOD", UniCell::of(QString::number(i < 2 ? 1 : 0)));
            form().setCell(rows[i], u"START_PRICE", UniCell::of(QStringLiteral("100")));
            form().setCell(rows[i], u"VAL_NAME_ENG", UniCell::of(QStringLiteral("BYN")));
        }
        form().setCell(lot, u"BASE_GOOD", UniCell::of(true));
        return lot;
    }

    QModelIndex volumeCell(const QModelIndex& row) const { return m_x.at(row, QStringLiteral("LOT_VALUE")); }

    QStringList column(int column)
    {
        QStringList texts;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            texts.append(list()->topLevelItem(i)->text(column));
        return texts;
    }

    // Opens the volume cell of list row `item` and types over it, leaving the editor open; nullptr
    // when the cell would not open.
    QLineEdit* startTyping(int item, const QString& text)
    {
        QTreeWidgetItem* row = list()->topLevelItem(item);
        if (!row->flags().testFlag(Qt::ItemIsEditable))
            return nullptr;
        list()->setCurrentItem(row, TAddrVolumeUnit::good_vol_Column);
        list()->editItem(row, TAddrVolumeUnit::good_vol_Column);
        auto* editor = list()->findChild<QLineEdit*>(QStringLiteral("VolumeEditor"));
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    // Types a volume into the list as a user does; false when the cell would not open.
    bool typeVolume(int item, const QString& text)
    {
        QLineEdit* editor = startTyping(item, text);
        if (!editor)
            return false;
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(20);
        return true;
    }

private slots:
    void initTestCase() { m_x.start(); }
    void init()
    {
        m_x.setUp();
        m_x.host->session.id_session_stage = 32;
        m_x.make();
    }
    void cleanup() { m_x.tearDown(); }

    void volumesAreTied_data()
    {
        QTest::addColumn<QList<Typed>>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("state");
        QTest::newRow("base at three times")
            << QList<Typed> { { 0, 30 } } << QString() << "*30 [0,0001..30], 15 [13,5..15], 12 [4..-]";
        QTest::newRow("base over three times")
            << QList<Typed> { { 0, 30.0001 } } << kOverMaximum << "10 [-..-], 5 [-..-], 4 [-..-]";
        QTest::newRow("base at nothing")
            << QList<Typed> { { 0, 0 } } << kOverMaximum << "10 [-..-], 5 [-..-], 4 [-..-]";
        QTest::newRow("base raised") << QList<Typed> { { 0, 20 } } << QString()
                                     << "*20 [0,0001..30], 10 [9..11], 8 [4..-]";
        QTest::newRow("base lowered")
            << QList<Typed> { { 0, 5 } } << QString() << "*5 [0,0001..30], 2,5 [2,25..2,75], 2 [2..4]";
        QTest::newRow("other under its range after a lowering") << QList<Typed> { { 0, 5 },
            { 2, 1 } } << range("2", "4") << "*5 [0,0001..30], 2,5 [2,25..2,75], 2 [2..4]";
        QTest::newRow("other within its range") << QList<Typed> { { 0, 5 }, { 2, 3.5 } } << QString()
                                                << "*5 [0,0001..30], 2,5 [2,25..2,75], 3,5 [2..4]";
        QTest::newRow("other under its offer after a raise")
            << QList<Typed> { { 0, 20 }, { 2, 3 } } << "Введенный объем товара не может быть меньше 4!"
            << "*20 [0,0001..30], 10 [9..11], 8 [4..-]";
        QTest::newRow("other before the base")
            << QList<Typed> { { 2, 3 } } << kBaseFirst << "10 [-..-], 5 [-..-], 4 [-..-]";
        QTest::newRow("basis outside its range") << QList<Typed> { { 0, 20 }, { 1, 12 } } << range("9", "11")
                                                 << "*20 [0,0001..30], 10 [9..11], 8 [4..-]";
        QTest::newRow("basis within its range") << QList<Typed> { { 0, 20 }, { 1, 9.5 } } << QString()
                                                << "*20 [0,0001..30], 9,5 [9..11], 8 [4..-]";
        QTest::newRow("base back to its offer")
            << QList<Typed> { { 0, 20 }, { 0, 10 } } << QString() << "10 [-..-], 5 [-..-], 4 [-..-]";
        QTest::newRow("bounds rounded to four decimals")
            << QList<Typed> { { 0, 3.33333 }, { 2, 1 } } << range("1,3333", "4")
            << "*3,3333 [0,0001..30], 1,6667 [1,5..1,8333], 1,3333 [1,3333..4]";
    }

    void volumesAreTied()
    {
        QFETCH(QList<Typed>, typed);
        QFETCH(QString, message);
        QFETCH(QString, state);
        AddressVolumes volumes = exampleLot();
        AddressVolumes::Outcome outcome;
        for (const Typed& step : typed)
            outcome = volumes.typeVolume(step.good, step.volume);
        QCOMPARE(outcome.accepted, message.isEmpty());
        QCOMPARE(outcome.message, message);
        QCOMPARE(stateOf(volumes), state);
    }

    // A base offered with no volume cannot be changed: a worded refusal, never a division by zero.
    void aBaseOfferedWithNothingIsRefused()
    {
        AddressVolumes volumes = exampleLot(0);
        const AddressVolumes::Outcome outcome = volumes.typeVolume(0, 5);
        QVERIFY(!outcome.accepted);
        QCOMPARE(outcome.message, kOverMaximum);
        QCOMPARE(stateOf(volumes), QStringLiteral("0 [-..-], 5 [-..-], 4 [-..-]"));
        // Opened again with such a base chosen, the base is let go and nothing is said.
        std::vector<AddressVolumes::Good> goods = volumes.goods();
        goods[0].base = true;
        volumes.setGoods(goods);
        volumes.rebuildRanges();
        QCOMPARE(stateOf(volumes), QStringLiteral("0 [-..-], 5 [-..-], 4 [-..-]"));
    }

    void drivenOnALot()
    {
        const QModelIndex lot = addressDealLot();
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QCOMPARE(column(TAddrVolumeUnit::name_good_Column), QStringList({ "Пшеница", "Ячмень", "Овёс" }));
        QCOMPARE(column(TAddrVolumeUnit::arch_vol_Column), QStringList({ "10", "5", "4" }));
        QCOMPARE(list()->topLevelItem(0)->checkState(TAddrVolumeUnit::is_basis_good_Column), Qt::Checked);
        QCOMPARE(list()->topLevelItem(2)->checkState(TAddrVolumeUnit::is_basis_good_Column), Qt::Unchecked);
        // An other good cannot be edited before the base changed.
        QVERIFY(!typeVolume(2, QStringLiteral("3")));

        QVERIFY(typeVolume(0, QStringLiteral("5")));
        QCOMPARE(column(TAddrVolumeUnit::good_vol_Column), QStringList({ "5", "2,5", "2" }));
        QCOMPARE(column(TAddrVolumeUnit::min_vol_Column), QStringList({ "0,0001", "2,25", "2" }));
        QCOMPARE(column(TAddrVolumeUnit::max_vol_Column), QStringList({ "30", "2,75", "4" }));
        {
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            QVERIFY(typeVolume(2, QStringLiteral("1")));
            QTRY_COMPARE(boxes.texts(), QStringList { range("2", "4") });
            QCOMPARE(boxes.shown().first().caption, QString());
        }
        QVERIFY(isOpen(m_x, volumeCell(lot)));
        QCOMPARE(column(TAddrVolumeUnit::good_vol_Column), QStringList({ "5", "2,5", "2" }));
        QVERIFY(typeVolume(2, QStringLiteral("3,5")));
        // Nothing reaches the rows before "Сохранить".
        QCOMPARE(m_x.text(lot, QStringLiteral("LOT_VALUE")), QStringLiteral("10"));

        press(named<QPushButton>(frame(), "saveBtn"));
        QTRY_VERIFY(!editorOn(m_x, volumeCell(lot)));
        const QModelIndex rows[]
            = { lot, form().model()->index(0, 0, lot), form().model()->index(1, 0, lot) };
        const QStringList volumes = { "5", "2,5", "3,5" };
        const QStringList basis = { "2", "1", "0" };
        const QStringList levels = { "1", "", "" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_x.text(rows[i], QStringLiteral("LOT_VALUE")), volumes[i]);
            QCOMPARE(m_x.text(rows[i], QStringLiteral("IS_BASIS_GOOD")), basis[i]);
            QCOMPARE(m_x.text(rows[i], QStringLiteral("BASE_LEVEL")), levels[i]);
            // The prices follow the new volume.
            const double price
                = form().cell(rows[i], u"price_without_nds").text().replace(',', '.').toDouble();
            QCOMPARE(price, QString(volumes[i]).replace(',', '.').toDouble() * 100);
        }

        // Opened again: the saved volumes stay and the ranges are rebuilt.
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QCOMPARE(column(TAddrVolumeUnit::good_vol_Column), QStringList({ "5", "2,5", "3,5" }));
        QCOMPARE(column(TAddrVolumeUnit::min_vol_Column), QStringList({ "0,0001", "2,25", "2" }));
        QCOMPARE(column(TAddrVolumeUnit::base_level_Column), QStringList({ "1", "", "" }));
        // "К исходным  объемам" and "Выход": nothing is written.
        press(named<QPushButton>(frame(), "toArchVolumeBtn"));
        QCOMPARE(column(TAddrVolumeUnit::good_vol_Column), QStringList({ "10", "5", "4" }));
        QCOMPARE(column(TAddrVolumeUnit::base_level_Column), QStringList({ "0", "0", "" }));
        press(named<QPushButton>(frame(), "ExitBtn"));
        QTRY_VERIFY(!editorOn(m_x, volumeCell(lot)));
        QCOMPARE(m_x.text(lot, QStringLiteral("LOT_VALUE")), QStringLiteral("5"));

        // Put back and saved: no base, the basis goods at level 0.
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        press(named<QPushButton>(frame(), "toArchVolumeBtn"));
        press(named<QPushButton>(frame(), "saveBtn"));
        QTRY_VERIFY(!editorOn(m_x, volumeCell(lot)));
        const QStringList putBackLevels = { "0", "0", "" };
        const QStringList putBackBasis = { "1", "1", "0" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_x.text(rows[i], QStringLiteral("BASE_LEVEL")), putBackLevels[i]);
            QCOMPARE(m_x.text(rows[i], QStringLiteral("IS_BASIS_GOOD")), putBackBasis[i]);
        }
    }

    // "Сохранить" pressed while the volume is still being typed saves the typed volume: the press
    // takes the open edit first, whether the focus leaves the editor (a click) or not (a press of
    // the button that leaves the focus where it is).
    void saveTakesTheVolumeStillTyped_data() { testsupport::addSavePressRows(); }

    void saveTakesTheVolumeStillTyped()
    {
        QFETCH(bool, focusLeaves);
        const QModelIndex lot = addressDealLot();
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QVERIFY(startTyping(0, QStringLiteral("20")));
        testsupport::pressSave(named<QPushButton>(frame(), "saveBtn"), focusLeaves);
        QTRY_VERIFY(!editorOn(m_x, volumeCell(lot)));
        const QModelIndex rows[]
            = { lot, form().model()->index(0, 0, lot), form().model()->index(1, 0, lot) };
        const QStringList volumes = { "20", "10", "8" };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_x.text(rows[i], QStringLiteral("LOT_VALUE")), volumes[i]);
            const double price
                = form().cell(rows[i], u"price_without_nds").text().replace(',', '.').toDouble();
            QCOMPARE(price, QString(volumes[i]).replace(',', '.').toDouble() * 100);
        }
    }

    // A volume still being typed that its checks refuse keeps the frame open and the rows as they were.
    void saveWithARefusedVolumeStillTypedSavesNothing()
    {
        const QModelIndex lot = addressDealLot();
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QVERIFY(startTyping(0, QStringLiteral("31")));
        {
            testsupport::MessageBoxScript boxes;
            boxes.answer(platform::MsgResult::Ok);
            QTest::mouseClick(named<QPushButton>(frame(), "saveBtn"), Qt::LeftButton);
            QCOMPARE(boxes.texts(),
                QStringList {
                    QStringLiteral("Объем базового товара превышает максимально допустимый объем.") });
        }
        QVERIFY(isOpen(m_x, volumeCell(lot)));
        QCOMPARE(m_x.text(lot, QStringLiteral("LOT_VALUE")), QStringLiteral("10"));
        press(named<QPushButton>(frame(), "ExitBtn"));
        QTRY_VERIFY(!editorOn(m_x, volumeCell(lot)));
    }

    // Only the volume is typed in the list: the ranges and the offered volume are shown, not edited.
    void onlyTheVolumeIsTyped_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("typed");
        QTest::newRow("volume") << int(TAddrVolumeUnit::good_vol_Column) << true;
        QTest::newRow("min") << int(TAddrVolumeUnit::min_vol_Column) << false;
        QTest::newRow("max") << int(TAddrVolumeUnit::max_vol_Column) << false;
        QTest::newRow("offered") << int(TAddrVolumeUnit::arch_vol_Column) << false;
    }

    void onlyTheVolumeIsTyped()
    {
        QFETCH(int, column);
        QFETCH(bool, typed);
        const QModelIndex lot = addressDealLot();
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QTreeWidgetItem* base = list()->topLevelItem(0);
        list()->setCurrentItem(base, column);
        list()->editItem(base, column);
        QCOMPARE(list()->findChild<QLineEdit*>(QStringLiteral("VolumeEditor")) != nullptr, typed);
        press(named<QPushButton>(frame(), "ExitBtn"));
    }

    void aSavedBaseAtItsOfferReopensReset()
    {
        const QModelIndex lot = addressDealLot();
        form().setCell(lot, u"IS_BASIS_GOOD", UniCell::of(QStringLiteral("2")));
        QVERIFY(openPopup(m_x, volumeCell(lot)));
        QCOMPARE(column(TAddrVolumeUnit::good_vol_Column), QStringList({ "10", "5", "4" }));
        QCOMPARE(column(TAddrVolumeUnit::min_vol_Column), QStringList({ "", "", "" }));
        // Reset: no base, the basis goods put back.
        QCOMPARE(column(TAddrVolumeUnit::base_level_Column), QStringList({ "0", "0", "" }));
        press(named<QPushButton>(frame(), "ExitBtn"));
    }

    // While the frame is open the cell goes on showing its volume as the grid shows it, decimals
    // and all.
    void theCellKeepsItsVolumeUnderTheFrame()
    {
        const QModelIndex lot = addressDealLot();
        form().setCell(lot, u"LOT_VALUE", UniCell::of(QStringLiteral("10,75")));
        FramePopupEditor* editor = openPopup(m_x, volumeCell(lot));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("10,75"));
        press(named<QPushButton>(frame(), "ExitBtn"));
    }

    // Outside the address-deal stage the volume is typed in its cell.
    void outsideTheStageTheVolumeIsTyped()
    {
        m_x.host->session.id_session_stage = 0;
        const QModelIndex lot = addressDealLot();
        QWidget* editor = m_x.openEditor(volumeCell(lot));
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("CurrencyEditor"));
    }
};

HV_TEST_MAIN(TestAddrVolume)
#include "tst_addrvolume.moc"
