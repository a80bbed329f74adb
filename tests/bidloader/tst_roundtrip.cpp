// A lot sent to the fake exchange, loaded back from what the exchange kept and sent again unchanged:
// the exchange receives the same arrays both times. A lot the views list is loaded and sent whole.
#include "FrameDriving.h"

#include "bidloader/consignees/ConsigneeStore.h"
#include "bidloader/consignees/firmsCargo_unit.h"
#include "bidloader/entryform/frames/AddrVolume.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/PaymentTermsStore.h"
#include "fakes/exchange/BidBook.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

constexpr int kSession = 1234;
constexpr int kVirtualClientFinance = 17;
const QString kSessionStart = QStringLiteral("21.12.2026 10:00");

CargoRecord consignee(std::optional<int> contractKind)
{
    CargoRecord record;
    record.ID_FIRM = 601;
    record.CARGO_VALUE = 12.5;
    record.LOCATION = QStringLiteral("г. Минск, ул. Полевая, 5");
    record.ID_FIN = kVirtualClientFinance;
    record.ID_DOC = contractKind;
    return record;
}

PaymentTerms paymentTerms()
{
    PaymentTerms terms;
    terms.deliveries = 2;
    terms.prepayment = 30;
    terms.prepayment_term = 5;
    terms.prepayment_moment = 1;
    terms.prepayment_day = 1;
    terms.deferred_1 = 70;
    terms.deferred_term_1 = 10;
    terms.deferred_moment = 2;
    terms.deferred_date = QStringLiteral("15.01.2027");
    return terms;
}

} // namespace

class TestRoundTrip : public QObject {
    Q_OBJECT

private:
    UniFormExchange m_x { QStringLiteral("views-test.json") };
    ConsigneeStore m_consignees;

    TUniForm& form() { return *m_x.form; }
    int lotKey(const QModelIndex& lot) { return form().cell(lot, u"id_good").value().toInt(); }

    // A lot of wheat with a position, payment terms and a consignee; of the delivery frame's side
    // columns one holds a value, one is Null and one empty.
    QModelIndex typedLot(std::optional<int> contractKind)
    {
        const QModelIndex lot = form().addLot();
        form().setCell(lot, u"NAME_GOOD", UniCell::of(QStringLiteral("Пшеница озимая опытная")));
        form().setCell(lot, u"ID_NAPRAV", UniCell::of(QStringLiteral("продажа")));
        form().setCell(lot, u"LOT_VALUE", UniCell::of(QStringLiteral("200,5")));
        form().setCell(lot, u"NAME_ED_IZM", UniCell::of(QStringLiteral("т")));
        form().setCell(lot, u"ID_FINANCE", UniCell::of(QString::number(kVirtualClientFinance)));
        form().setCell(lot, u"ADD_INFORMATION", UniCell::of(QStringLiteral("первая вторая")));
        form().setCell(lot, u"stat_term", UniCell::of(QStringLiteral("3")));
        form().setCell(lot, u"delivery_method", UniCell::null());
        form().setCell(lot, u"LOT_VAL_OFF", UniCell::of(QString()));
        const QModelIndex position = form().addPosition(lot);
        form().setCell(position, u"NAME_GOOD", UniCell::of(QStringLiteral("Пшеница фуражная")));
        form().setCell(position, u"LOT_VALUE", UniCell::of(QStringLiteral("50")));
        m_consignees.replaceLot(lotKey(lot), { consignee(contractKind) });
        PaymentTermsStore(*m_x.dataMod->usl_opl_db_CDS).put(lotKey(lot), paymentTerms());
        return lot;
    }

    QVariantMap send(const QModelIndex& lot)
    {
        const LotSender::SendOutcome outcome = form().sender().SendLotToSession(lot, kSession);
        if (outcome.kind != LotSender::SendOutcome::Accepted)
            qWarning("the lot was not taken: %s", qPrintable(outcome.message()));
        const auto calls = m_x.callsOf(QStringLiteral("WriteLot"));
        return calls.isEmpty() ? QVariantMap() : calls.constLast().params;
    }

    // The "id_good" the exchange gave the lot it took last.
    int storedLotId() const
    {
        int last = 0;
        m_x.fake->scenario().bidBook()->forEachLot(false, [&](int, const fakeexchange::HeldLot& held) {
            last = qMax(last, held.row.value(QStringLiteral("id_good")).toInt());
        });
        return last;
    }

    // Loads the stored lot by the edit path; the consignees are copied as the main window copies
    // them when asked by the form.
    QModelIndex loadBack(int stored)
    {
        const int before = form().model()->rowCount();
        if (!form().storedLots().GetDBEditLot(
                QString::number(stored), QString(), QStringLiteral("1"), QString()))
            return {};
        const QModelIndex lot = form().model()->index(before, 0);
        if (m_x.host->consigneeCopies.size() == 1)
            m_consignees.CopyEditCargo(*m_x.dataMod, m_x.host->session, kSessionStart, stored, lotKey(lot),
                form().cell(lot, u"NAME_ED_IZM").text(), 0);
        return lot;
    }

    // "row:column=first/second" for each value that differs between two sent lots.
    QStringList differingColumns(const QStringList& first, const QStringList& second)
    {
        QStringList names;
        const int width = form().columnCount();
        for (int at = 0; at < qMin(first.size(), second.size()); at += 2) {
            if (first.at(at) != second.at(at) || first.at(at + 1) != second.at(at + 1)) {
                names.append(QStringLiteral("%1:%2=%3/%4")
                                 .arg(at / (2 * width))
                                 .arg(form().model()->column((at / 2) % width)->name, first.at(at + 1),
                                     second.at(at + 1)));
            }
        }
        return names;
    }

    template<typename Control> Control* control(EditorKind kind, const char* name)
    {
        return testsupport::named<Control>(*form().frames().lotFrame(kind), name);
    }

    void typeInto(QLineEdit* edit, const QString& text)
    {
        QVERIFY(edit && edit->isEnabled());
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QCOMPARE(edit->text(), text);
    }

    // Opens the frame of the lot's cell, lets `enter` fill it as a user does and presses its
    // "Сохранить"; the popup closes.
    void throughFrame(const QModelIndex& lot, const QString& column, EditorKind kind, const char* saveButton,
        const std::function<void()>& enter)
    {
        const QModelIndex cell = m_x.at(lot, column);
        QVERIFY2(framedriving::openPopup(m_x, cell), qPrintable(column));
        enter();
        framedriving::press(control<QPushButton>(kind, saveButton));
        QTRY_VERIFY2(!framedriving::editorOn(m_x, cell), qPrintable(column));
    }

    // The lot's consignees through the consignee window, as the main window shows it; `enter` fills
    // it, then "Сохранить" is pressed.
    void throughConsigneeWindow(const QModelIndex& lot, const std::function<void(QDialog*)>& enter)
    {
        TfirmsCargo window(m_consignees, *m_x.dataMod, m_x.host->session);
        auto driver
            = testsupport::ModalDialogDriver::of<QDialog>(QStringLiteral("firmsCargo"), [&](QDialog* shown) {
                  enter(shown);
                  QTest::mouseClick(testsupport::named<QPushButton>(*shown, "BtnSaveCargo"), Qt::LeftButton);
              });
        const auto saved
            = window.ShowForLot(lotKey(lot), form().cell(lot, u"NAME_ED_IZM").text(), kSessionStart);
        QVERIFY(driver.done());
        QVERIFY(saved);
    }

    // Every frame of the lot reopened and saved as it shows.
    void reopenEveryFrameAndSave(const QModelIndex& lot)
    {
        throughFrame(lot, QStringLiteral("LOT_VALUE"), EditorKind::Volume, "saveBtn", [] {});
        throughFrame(lot, QStringLiteral("usl_opl"), EditorKind::PaymentTerms, "Button1", [] {});
        throughFrame(lot, QStringLiteral("delivery_period"), EditorKind::DeliveryPeriod, "Button1", [] {});
        throughConsigneeWindow(lot, [](QDialog*) {});
    }

private slots:
    void initTestCase() { m_x.start(); }

    void init()
    {
        m_x.setUp();
        m_consignees = ConsigneeStore();
        m_x.host->session.SessionKey = QStringLiteral("TEST-KEY-77");
        m_x.host->session.iIsVirtualClient = 1;
        m_x.host->session.time_begin = kSessionStart;
        m_x.make(1, 0, &m_consignees);
    }

    void cleanup() { m_x.tearDown(); }

    // Only the top row's local "id_good" differs: the form numbers its lots itself, and
    // a loaded lot is a new local lot. The number the exchange gave the lot never reaches the form.
    // The Null and the empty side column both travel as empty text and come back so.
    void aLoadedLotIsSentAsItCame_data()
    {
        QTest::addColumn<std::optional<int>>("contractKind");
        QTest::newRow("consignee with a contract kind") << std::optional<int>(1);
        QTest::newRow("consignee without one") << std::optional<int>();
    }

    void aLoadedLotIsSentAsItCame()
    {
        QFETCH(std::optional<int>, contractKind);
        const QModelIndex typed = typedLot(contractKind);
        const int typedKey = lotKey(typed);
        const QVariantMap first = send(typed);
        const int stored = storedLotId();
        QVERIFY(stored > 0);

        const QModelIndex loaded = loadBack(stored);
        QVERIFY(loaded.isValid());
        QCOMPARE(form().model()->rowCount(loaded), 1);
        QCOMPARE(form().cell(loaded, u"delivery_method").text(), QString());
        QCOMPARE(form().cell(loaded, u"LOT_VAL_OFF").text(), QString());
        QCOMPARE(form().cell(loaded, u"stat_term").text(), QStringLiteral("3"));
        const QVariantMap second = send(loaded);

        QCOMPARE(second.value("iGoodsNumber"), first.value("iGoodsNumber"));
        QCOMPARE(second.value("iGoodSize"), first.value("iGoodSize"));
        const QStringList firstRows = first.value("DataArr").toStringList();
        const QStringList secondRows = second.value("DataArr").toStringList();
        QCOMPARE(secondRows.size(), firstRows.size());
        const QStringList differing = differingColumns(firstRows, secondRows);
        qWarning() << "DIFF" << differing;
        QCOMPARE(
            differing, QStringList({ QStringLiteral("0:id_good=%1/%2").arg(typedKey).arg(lotKey(loaded)) }));
        QCOMPARE(second.value("usl_post_arr").toStringList(), first.value("usl_post_arr").toStringList());
        QCOMPARE(second.value("cargo_arr").toStringList(), first.value("cargo_arr").toStringList());
    }

    // A stored consignee without a volume is copied without one and goes out with the volume 0, a
    // number as the exchange reads it.
    void aStoredConsigneeWithoutVolumeIsSentWithZero()
    {
        send(typedLot(std::optional<int>(1)));
        const int stored = storedLotId();
        QVERIFY(stored > 0);
        auto book = std::make_shared<fakeexchange::BidBook>(*m_x.fake->scenario().bidBook());
        fakeexchange::HeldLot held = *book->lot(stored);
        book->removeLot(stored);
        held.consignees.first().insert(QStringLiteral("CARGO_VALUE"), QVariant());
        book->addLot(false, kSession, held);
        m_x.fake->scenario().setBidBook(book);

        const QModelIndex loaded = loadBack(stored);
        QVERIFY(loaded.isValid());
        QCOMPARE(m_consignees.lot(lotKey(loaded)).size(), 1);
        QVERIFY(!m_consignees.lot(lotKey(loaded)).first().CARGO_VALUE);
        const QStringList cargo = send(loaded).value("cargo_arr").toStringList();
        QCOMPARE(cargo.size(), 6);
        QCOMPARE(cargo.at(1), QStringLiteral("0"));
    }

    // A lot of the address-deal stage whose volumes, payment terms, delivery period and consignees
    // are all entered through their windows, sent, loaded back by the edit command with every window
    // reopened and saved as it shows, and sent again: the exchange receives the same arrays but for
    // the local lot number.
    void aLotEnteredThroughItsWindowsComesBackAsItWent()
    {
        m_x.host->session.id_session_stage = 32;
        const QModelIndex lot = form().addLot();
        const QModelIndex position = form().addPosition(lot);
        const QModelIndex rows[] = { lot, position };
        const char* names[] = { "Пшеница озимая опытная", "Пшеница фуражная" };
        const char* offered[] = { "10", "4" };
        for (int i = 0; i < 2; ++i) {
            form().setCell(rows[i], u"NAME_GOOD", UniCell::of(QString::fromUtf8(names[i])));
            form().setCell(rows[i], u"LOT_VALUE", UniCell::of(QString::fromLatin1(offered[i])));
            form().setCell(rows[i], u"LOT_VAL_OFF", UniCell::of(QString::fromLatin1(offered[i])));
            form().setCell(rows[i], u"IS_BASIS_GOOD", UniCell::of(QString::number(i == 0 ? 1 : 0)));
            form().setCell(rows[i], u"START_PRICE", UniCell::of(QStringLiteral("100")));
        }
        form().setCell(lot, u"ID_NAPRAV", UniCell::of(QStringLiteral("продажа")));
        form().setCell(lot, u"NAME_ED_IZM", UniCell::of(QStringLiteral("т")));
        form().setCell(lot, u"VAL_NAME_ENG", UniCell::of(QStringLiteral("BYN")));
        form().setCell(lot, u"ID_FINANCE", UniCell::of(QString::number(kVirtualClientFinance)));
        form().setCell(lot, u"BASE_GOOD", UniCell::of(true));
        form().rules().SetNodeValues(lot);
        m_x.rows()->setCurrentIndex(m_x.at(lot, QStringLiteral("NAME_GOOD")));
        form().dictionaries().LoadComboFinanceFirmCargo();

        throughFrame(lot, QStringLiteral("LOT_VALUE"), EditorKind::Volume, "saveBtn", [this] {
            auto* list = control<QTreeWidget>(EditorKind::Volume, "cxTreeList1");
            QTreeWidgetItem* base = list->topLevelItem(0);
            list->setCurrentItem(base, TAddrVolumeUnit::good_vol_Column);
            list->editItem(base, TAddrVolumeUnit::good_vol_Column);
            auto* editor = list->findChild<QLineEdit*>(QStringLiteral("VolumeEditor"));
            QVERIFY(editor);
            typeInto(editor, QStringLiteral("20"));
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(base->text(TAddrVolumeUnit::good_vol_Column), QStringLiteral("20"));
        });
        QCOMPARE(form().cell(position, u"LOT_VALUE").text(), QStringLiteral("8"));
        throughFrame(lot, QStringLiteral("usl_opl"), EditorKind::PaymentTerms, "Button1", [this] {
            const EditorKind kind = EditorKind::PaymentTerms;
            typeInto(control<QLineEdit>(kind, "cxMaskEditPrep"), QStringLiteral("70"));
            framedriving::choose(
                control<QComboBox>(kind, "cxLookupComboBox2"), QStringLiteral("с даты регистрации сделки"));
            typeInto(control<QLineEdit>(kind, "cxMaskEditPrepDay"), QStringLiteral("5"));
            framedriving::choose(
                control<QComboBox>(kind, "cxLookupComboBox3"), QStringLiteral("до начала поставки"));
            typeInto(control<QLineEdit>(kind, "cxMaskEditDelayDay"), QStringLiteral("10"));
        });
        throughFrame(lot, QStringLiteral("delivery_period"), EditorKind::DeliveryPeriod, "Button1", [this] {
            const EditorKind kind = EditorKind::DeliveryPeriod;
            framedriving::choose(
                control<QComboBox>(kind, "begin_period_Combo"), QStringLiteral("с даты поставки"));
            framedriving::choose(control<QComboBox>(kind, "delivery_period_Combo"),
                QStringLiteral("в течение 30 дней с даты поставки до окончания срока"));
            framedriving::pickDate(
                control<OptionalDateEdit>(kind, "start_date_Edit"), QStringLiteral("22.12.2026"));
            framedriving::pickDate(
                control<OptionalDateEdit>(kind, "end_date_Edit"), QStringLiteral("30.12.2026"));
        });
        throughConsigneeWindow(lot, [](QDialog* window) {
            auto* available = testsupport::named<QTableView>(*window, "cxGrid2DBTableView1");
            auto* chosen = testsupport::named<QTableView>(*window, "cxGrid1DBTableView1");
            testsupport::named<QComboBox>(*window, "cbbDefaultFinance")->setCurrentIndex(0);
            testsupport::named<QComboBox>(*window, "cbbDefaultDoc")->setCurrentIndex(1);
            available->setCurrentIndex(available->model()->index(2, 0));
            QTest::mouseClick(testsupport::named<QToolButton>(*window, "btnAddCargo"), Qt::LeftButton);
            QCOMPARE(chosen->model()->rowCount(), 1);
            for (const auto& [column, text] :
                { std::pair { 1, QStringLiteral("12,5") }, std::pair { 3, QStringLiteral("Склад 1") } }) {
                const QModelIndex cell = chosen->model()->index(0, column);
                chosen->setCurrentIndex(cell);
                chosen->edit(cell);
                QWidget* editor = chosen->indexWidget(cell);
                auto* line = qobject_cast<QLineEdit*>(editor);
                if (!line && editor)
                    line = editor->findChild<QLineEdit*>();
                QVERIFY(line);
                line->selectAll();
                // Cyrillic goes in as the input method puts it.
                line->insert(text);
                QTest::keyClick(line, Qt::Key_Return);
                QTRY_VERIFY(!chosen->indexWidget(cell));
            }
        });
        QVERIFY(!m_consignees.lot(lotKey(lot)).isEmpty());
        const int typedKey = lotKey(lot);
        const QVariantMap first = send(lot);
        const int stored = storedLotId();
        QVERIFY(stored > 0);

        // One lot only in this stage: the typed lot is deleted before its stored copy is loaded.
        m_x.rows()->setCurrentIndex(m_x.at(lot, QStringLiteral("NAME_GOOD")));
        form().DelNode();
        QCOMPARE(form().model()->lotCount(), 0);
        const QModelIndex loaded = loadBack(stored);
        QVERIFY(loaded.isValid());
        QCOMPARE(form().model()->rowCount(loaded), 1);
        reopenEveryFrameAndSave(loaded);
        const QVariantMap second = send(loaded);

        const QStringList firstRows = first.value("DataArr").toStringList();
        const QStringList secondRows = second.value("DataArr").toStringList();
        QCOMPARE(secondRows.size(), firstRows.size());
        // The position carries its lot's local number as well.
        const QString localNumber = QStringLiteral("id_good=%1/%2").arg(typedKey).arg(lotKey(loaded));
        QCOMPARE(differingColumns(firstRows, secondRows),
            QStringList({ QStringLiteral("0:") + localNumber, QStringLiteral("1:") + localNumber }));
        QCOMPARE(second.value("usl_post_arr").toStringList(), first.value("usl_post_arr").toStringList());
        QCOMPARE(second.value("cargo_arr").toStringList(), first.value("cargo_arr").toStringList());
        QVERIFY(!first.value("cargo_arr").toStringList().isEmpty());
        QCOMPARE(first.value("usl_post_arr").toStringList().at(9), QStringLiteral("6"));
    }

    // A listed lot with two sub-lots (views-test.json: 910007 of session 1234, its client a client of
    // the broker, one sub-lot's client not) comes as a lot with two positions, with its payment terms,
    // and goes to the exchange with them.
    void aViewedLotIsLoadedAndSentWhole()
    {
        const QModelIndex lot = loadBack(910007);
        QVERIFY(lot.isValid());
        QCOMPARE(form().model()->rowCount(lot), 2);
        const auto column = [this, lot](const char16_t* name) {
            QStringList texts { form().cell(lot, name).text() };
            for (int r = 0; r < form().model()->rowCount(lot); ++r)
                texts.append(form().cell(form().model()->index(r, 0, lot), name).text());
            return texts;
        };
        QCOMPARE(column(u"NAME_GOOD"), QStringList(3, QStringLiteral("Тритикале")));
        QCOMPARE(column(u"STAT_CODE_1"), QStringList(3, QStringLiteral("1081")));
        QCOMPARE(column(u"LOT_VALUE"), (QStringList { "296,8", "98,9", "98,9" }));
        QCOMPARE(column(u"CLIENT_REG_NUMBER"), (QStringList { "502190456", "", "" }));
        QCOMPARE(form().cell(lot, u"usl_opl").text(),
            QStringLiteral("Предоплата 100% в течение 5 банковских дней с даты регистрации сделки"));

        const QVariantMap sent = send(lot);
        QCOMPARE(sent.value("iGoodsNumber").toInt(), 3);
        QCOMPARE(sent.value("usl_post_arr").toStringList(),
            (QStringList { "1", "100", "5", "1", "1", "0", "", "", "", "", "", "", "" }));
        QVERIFY(storedLotId() > 910007);
    }
};

HV_TEST_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
