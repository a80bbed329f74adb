// The popup that hosts a frame below a cell, with a frame of the tests in a plain table: what reaches
// the cell and when, and that the popup stays up while its frame shows a box.
#include "bidloader/entryform/UniEditorsPopup.h"
#include "bidloader/entryform/frames/FramePopupWindow.h"
#include "bidloader/entryform/frames/LotFrame.h"
#include "bidloader/entryform/frames/LotFrameLookup.h"
#include "support/MessageBoxScript.h"
#include "support/ModalDialogDriver.h"
#include "support/NamedChild.h"
#include "support/TestMain.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <memory>

using testsupport::named;

namespace {

// A frame that keeps one text per lot. "Проверить" shows a message box, "Окно" a modal dialog, as a
// frame's checks do.
class TestFrame : public LotFrame {
    Q_OBJECT
public:
    explicit TestFrame(QWidget* parent)
        : LotFrame(parent)
        , m_text(new QLineEdit(this))
    {
        m_text->setObjectName(QStringLiteral("TypedText"));
        auto* layout = new QHBoxLayout(this);
        layout->addWidget(m_text);
        addButton("CheckButton", [this] {
            platform::MessageBox::show(
                this, QStringLiteral("Проверьте срок"), QString(), platform::MsgIcon::Warning);
        });
        addButton("ModalButton", [this] {
            QDialog dialog(this);
            dialog.setObjectName(QStringLiteral("FrameModal"));
            dialog.exec();
        });
        addButton("SaveButton", [this] {
            m_texts.insert(editedLot(), m_text->text());
            finishSaved();
        });
        addButton("CancelButton", [this] { finishCancelled(); });
    }

    void addLot(int lotKey) { m_texts.insert(lotKey, QString()); }
    void removeLot(int lotKey) { m_texts.remove(lotKey); }
    bool hasLot(int lotKey) const { return m_texts.contains(lotKey); }
    QStringList wireArray(int lotKey) const { return { m_texts.value(lotKey) }; }
    void loadStoredLot(int storedLotId, int lotKey, bool)
    {
        m_texts.insert(lotKey, QString::number(storedLotId));
    }
    std::optional<QString> cellText() const override { return m_text->text(); }

    int editsBegun = 0;

protected:
    void loadForEdit(int lotKey, const LotEditContext&) override
    {
        ++editsBegun;
        m_text->setText(m_texts.value(lotKey));
    }

private:
    template<typename Action> void addButton(const char* name, Action action)
    {
        auto* button = new QPushButton(QString::fromLatin1(name), this);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, action);
        layout()->addWidget(button);
    }

    QLineEdit* m_text;
    QHash<int, QString> m_texts;
};

// Column 1 of every row is edited in the frame; the lot key is the row's number plus 10.
class TestLookup : public LotFrameLookup {
public:
    virtual ~TestLookup() = default;

    LotFrame* frame = nullptr;
    LotFrameTarget lotFrameFor(const QModelIndex& cell) const override
    {
        if (cell.column() != 1)
            return {};
        return { frame, cell.row() + 10, 0 };
    }
};

} // namespace

class TestFramePopup : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_host;
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    TestFrame* m_frame = nullptr;
    TestLookup m_lookup;

    QModelIndex cell(int row) const { return m_model->index(row, 1); }
    FramePopupEditor* editorOf(int row) const
    {
        return qobject_cast<FramePopupEditor*>(m_view->indexWidget(cell(row)));
    }

    // Opens the frame on row `row` and types `text` into it.
    FramePopupEditor* openAndType(int row, const QString& text)
    {
        m_view->setCurrentIndex(cell(row));
        m_view->edit(cell(row));
        FramePopupEditor* editor = editorOf(row);
        if (!editor)
            return nullptr;
        if (!QTest::qWaitFor([editor] { return editor->popup()->isVisible(); }))
            return nullptr;
        auto* typed = named<QLineEdit>(*m_frame, "TypedText");
        typed->setText(text);
        return editor;
    }

    void click(const char* button)
    {
        QTest::mouseClick(named<QPushButton>(*m_frame, button), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_model = new QStandardItemModel(3, 2, m_host.get());
        for (int row = 0; row < 3; ++row)
            m_model->setData(m_model->index(row, 1), QStringLiteral("было %1").arg(row));
        m_view = new QTreeView(m_host.get());
        m_view->setObjectName(QStringLiteral("rows"));
        m_view->setModel(m_model);
        m_view->setItemDelegateForColumn(1, new UniPopupDelegate(m_lookup, m_view));
        m_frame = new TestFrame(m_host.get());
        m_frame->hide();
        m_lookup.frame = m_frame;
        auto* layout = new QHBoxLayout(m_host.get());
        layout->addWidget(m_view);
        m_host->resize(500, 300);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    void cleanup() { m_host.reset(); }

    void popupStaysUpWhileItsFrameShowsABox_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("message box") << QByteArray("CheckButton");
        QTest::newRow("modal dialog") << QByteArray("ModalButton");
    }

    void popupStaysUpWhileItsFrameShowsABox()
    {
        QFETCH(QByteArray, button);
        testsupport::MessageBoxScript boxes;
        std::unique_ptr<testsupport::ModalDialogDriver> dialog;
        if (button == "CheckButton") {
            boxes.answer(platform::MsgResult::Ok);
        } else {
            dialog = std::make_unique<testsupport::ModalDialogDriver>(
                testsupport::ModalDialogDriver::of<QDialog>(
                    QStringLiteral("FrameModal"), [](QDialog* shown) { shown->reject(); }));
        }
        QPointer<FramePopupEditor> editor = openAndType(1, QStringLiteral("30 дней"));
        QVERIFY(editor);
        click(button.constData());
        if (dialog)
            QVERIFY(dialog->done());
        else
            QCOMPARE(boxes.texts(), QStringList { QStringLiteral("Проверьте срок") });
        QTest::qWait(50); // a popup that a modal window closes is gone by now
        QVERIFY(editor);
        QVERIFY(editor->popup()->isVisible());
        QCOMPARE(editorOf(1), editor);
        QCOMPARE(named<QLineEdit>(*m_frame, "TypedText")->text(), QStringLiteral("30 дней"));
        QCOMPARE(cell(1).data().toString(), QStringLiteral("было 1"));

        click("SaveButton");
        QCOMPARE(cell(1).data().toString(), QStringLiteral("30 дней"));
        QTRY_VERIFY(!editorOf(1));
        QVERIFY(!m_frame->window()->isVisible());
        QVERIFY(!m_frame->isEditing());
        QCOMPARE(cell(0).data().toString(), QStringLiteral("было 0"));
    }

    void leavingWithoutSaveWritesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Отменить") << "cancel";
        QTest::newRow("Escape in the frame") << "escape";
        QTest::newRow("click on another cell") << "click away";
        QTest::newRow("the window hidden") << "hide";
    }

    void leavingWithoutSaveWritesNothing()
    {
        QFETCH(QString, how);
        FramePopupEditor* editor = openAndType(2, QStringLiteral("не сохранять"));
        QVERIFY(editor);
        if (how == QLatin1String("cancel"))
            click("CancelButton");
        else if (how == QLatin1String("escape"))
            QTest::keyClick(named<QLineEdit>(*m_frame, "TypedText"), Qt::Key_Escape);
        else if (how == QLatin1String("click away"))
            QTest::mouseClick(
                m_view->viewport(), Qt::LeftButton, {}, m_view->visualRect(m_model->index(0, 0)).center());
        else
            editor->popup()->hide();
        QTRY_VERIFY(!editorOf(2));
        QVERIFY(!m_frame->window()->isVisible());
        QCOMPARE(cell(2).data().toString(), QStringLiteral("было 2"));
        QVERIFY(!m_frame->wasSaved());
    }

    void popupStaysOnTheScreen_data()
    {
        QTest::addColumn<QPoint>("wanted");
        QTest::addColumn<QPoint>("placed");
        // A window of 300 x 200 on a screen of 1000 x 800 from (0, 0).
        QTest::newRow("fits") << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("off the right edge") << QPoint(900, 100) << QPoint(700, 100);
        QTest::newRow("off the bottom") << QPoint(100, 700) << QPoint(100, 600);
        QTest::newRow("off both") << QPoint(990, 790) << QPoint(700, 600);
        QTest::newRow("left of the screen") << QPoint(-50, 100) << QPoint(0, 100);
    }

    void popupStaysOnTheScreen()
    {
        QFETCH(QPoint, wanted);
        QFETCH(QPoint, placed);
        QCOMPARE(FramePopupWindow::placedWithin(QRect(0, 0, 1000, 800), wanted, QSize(300, 200)), placed);
        // Larger than the screen: its top left corner stays on it, so its first controls show.
        QCOMPARE(
            FramePopupWindow::placedWithin(QRect(0, 0, 1000, 800), wanted, QSize(1200, 900)), QPoint(0, 0));
    }

    void popupDroppedAtTheScreensEdgeShowsWhole()
    {
        const QRect screen = m_host->screen()->availableGeometry();
        m_host->move(screen.right() - m_host->width() / 2, screen.top());
        FramePopupEditor* editor = openAndType(0, QStringLiteral("x"));
        QVERIFY(editor);
        QVERIFY(screen.contains(editor->popup()->geometry()));
        click("CancelButton");
        QTRY_VERIFY(!editorOf(0));
    }

    void clicksInsideTheFrameKeepItOpen()
    {
        FramePopupEditor* editor = openAndType(0, QStringLiteral("x"));
        QVERIFY(editor);
        QTest::mouseClick(named<QLineEdit>(*m_frame, "TypedText"), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(editor->popup()->isVisible());
        QCOMPARE(editorOf(0), editor);
        click("CancelButton");
        QTRY_VERIFY(!editorOf(0));
    }

    void eachOpeningEditsTheCellsLot()
    {
        QVERIFY(openAndType(0, QStringLiteral("первый")));
        click("SaveButton");
        QTRY_VERIFY(!editorOf(0));
        QVERIFY(openAndType(1, QStringLiteral("второй")));
        QCOMPARE(m_frame->editedLot(), 11);
        QVERIFY(!m_frame->wasSaved()); // the earlier save does not count for this edit
        click("CancelButton");
        QTRY_VERIFY(!editorOf(1));
        QCOMPARE(m_frame->editsBegun, 2);
        QCOMPARE(m_frame->wireArray(10), QStringList { QStringLiteral("первый") });
        QCOMPARE(m_frame->wireArray(11), QStringList { QString() });
        QCOMPARE(cell(1).data().toString(), QStringLiteral("было 1"));
    }

    void frameOutlivesItsEditors()
    {
        QPointer<QWidget> window;
        for (int round = 0; round < 2; ++round) {
            FramePopupEditor* editor = openAndType(0, QStringLiteral("раз"));
            QVERIFY(editor);
            if (window)
                QCOMPARE(editor->popup(), window.data()); // the same window, made once
            window = editor->popup();
            click("CancelButton");
            QTRY_VERIFY(!editorOf(0));
        }
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), m_host.get());
        QCOMPARE(m_frame->parentWidget(), window.data());
    }

    void editorClosedByTheViewHidesTheFrame()
    {
        FramePopupEditor* editor = openAndType(0, QStringLiteral("x"));
        QVERIFY(editor);
        m_model->removeRow(0); // the view drops the editor of a removed row
        QTRY_VERIFY(!m_frame->window()->isVisible());
        QVERIFY(!m_frame->isEditing());
    }
};

HV_TEST_MAIN(TestFramePopup)
#include "tst_framepopup.moc"
