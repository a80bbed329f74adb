// The bid-entry form's frames against the fake exchange's template: one per popup kind, made with
// the form, each hosted by the popup of its cells; and the stand-in frames' store on its own. Each
// frame has tests of its own.
#include "StandInFrame.h"
#include "UniFormFixture.h"

#include "bidloader/entryform/frames/UslOplUnitNew.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using testsupport::named;

Q_DECLARE_METATYPE(EditorKind)

class TestUniFormFrames : public QObject {
    Q_OBJECT

private:
    UniFormExchange m_x;

    TUniForm& form() { return *m_x.form; }
    QModelIndex at(const QModelIndex& row, const QString& column) const { return m_x.at(row, column); }

private slots:
    void initTestCase() { m_x.start(); }
    void init() { m_x.setUp(); }
    void cleanup() { m_x.tearDown(); }

    void formOwnsOneFramePerPopupKind_data()
    {
        QTest::addColumn<EditorKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("frameClass");
        QTest::newRow("delivery period") << EditorKind::DeliveryPeriod << "uslPost"
                                         << "TdeliveryPeriod";
        QTest::newRow("payment terms") << EditorKind::PaymentTerms << "uslOpl"
                                       << "TUslOplIntrnlNew";
        QTest::newRow("addresses and volumes") << EditorKind::Volume << "addrVol"
                                               << "TAddrVolumeUnit";
    }

    void formOwnsOneFramePerPopupKind()
    {
        QFETCH(EditorKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, frameClass);
        TUniForm& f = m_x.make();
        LotFrame* frame = f.frames().lotFrame(kind);
        QVERIFY(frame);
        QCOMPARE(frame->objectName(), name);
        QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), frameClass);
        QVERIFY(!frame->isVisible()); // nothing of it shows until a cell drops it down
        // Finding the frame by name below the form shows that it sits in the form's object tree,
        // so it goes when the form goes.
        QCOMPARE(f.findChild<LotFrame*>(name), frame);
        // A kind with no popup gives null, not a default frame, so callers have to check the
        // pointer.
        QVERIFY(!f.frames().lotFrame(EditorKind::Text));
    }

    void paymentTermsAreTheirOwnFrame()
    {
        TUniForm& f = m_x.make();
        LotFrame* frame = f.frames().lotFrame(EditorKind::PaymentTerms);
        QVERIFY(qobject_cast<TUslOplIntrnlNew*>(frame));
        QCOMPARE(frame->objectName(), QStringLiteral("uslOpl"));
        QVERIFY(!frame->isVisible());
        QVERIFY(!frame->findChild<QLabel*>(QStringLiteral("FrameName")));
    }

    void positionsEditTheirLotsRecord()
    {
        TUniForm& f = m_x.make();
        const QModelIndex lot = f.addLot();
        const QModelIndex position = f.addPosition(lot);
        const LotFrameTarget target = f.frames().lotFrameFor(at(position, "usl_opl"));
        QCOMPARE(target.frame, f.frames().lotFrame(EditorKind::PaymentTerms));
        // The popup is asked for from a position's cell, yet the key is the id_good of the parent
        // lot, so positions of one lot share one record.
        QCOMPARE(target.lotKey, f.cell(lot, u"id_good").value().toInt());
        QVERIFY(!f.frames().lotFrameFor(at(lot, "NAME_GOOD")).frame);
    }

    void standInStoreWorksWithNoEditorOpen()
    {
        StandInFrame frame(QStringLiteral("TUslOplIntrnlNew"), StandInFrame::CellWrite::Text);
        frame.addLot(5);
        frame.addLot(6);
        QVERIFY(frame.hasLot(5));
        QVERIFY(frame.wireArray(5).isEmpty()); // a stand-in sends nothing of its own
        // Lot 5 already has a record, still empty, and that record wins over the cell text passed
        // in the context.
        frame.beginEdit(5, LotEditContext { {}, QStringLiteral("из ячейки") });
        auto* typed = named<QLineEdit>(frame, "StandInText");
        QCOMPARE(typed->text(), QString()); // the lot's record, not the cell
        typed->setText(QStringLiteral("пять"));
        QSignalSpy saved(&frame, &LotFrame::saved);
        QTest::mouseClick(named<QPushButton>(frame, "SaveButton"), Qt::LeftButton);
        QCOMPARE(saved.count(), 1);
        QVERIFY(frame.wasSaved());
        QCOMPARE(frame.cellText(), std::optional<QString>(QStringLiteral("пять")));
        frame.endEdit();
        QCOMPARE(frame.savedText(5), QStringLiteral("пять"));
        QCOMPARE(frame.savedText(6), QString());
        frame.beginEdit(7, LotEditContext { {}, QStringLiteral("из ячейки") });
        QCOMPARE(typed->text(), QStringLiteral("из ячейки")); // a lot without a record starts from the cell
        QVERIFY(!frame.wasSaved());
        QSignalSpy cancelled(&frame, &LotFrame::cancelled);
        QTest::mouseClick(named<QPushButton>(frame, "CancelButton"), Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
        // Beginning an edit on an unknown lot creates no record by itself; after a cancel, lot 7
        // is still unknown.
        QVERIFY(!frame.hasLot(7));
        frame.removeLot(5);
        QVERIFY(!frame.hasLot(5));
        // An unknown lot and a lot with an empty record both give an empty savedText, as lot 6 did
        // above; only hasLot tells them apart.
        QCOMPARE(frame.savedText(5), QString());
    }
};

// The class carries Q_OBJECT inside a .cpp, so its moc output has to be included after the class
// definition.
HV_TEST_MAIN(TestUniFormFrames)
#include "tst_uniformframes.moc"
