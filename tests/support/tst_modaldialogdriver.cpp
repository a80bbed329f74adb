#include "support/TestMain.h"

#include "support/ModalDialogDriver.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace testsupport;

namespace {

// A small dialog of the kind the forms show: a field, OK, and a button that opens another dialog.
class SampleDialog : public QDialog {
public:
    explicit SampleDialog(const QString& name, QWidget* parent = nullptr)
        : QDialog(parent)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("edText"));
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("btnOk"));
        auto* more = new QPushButton(QStringLiteral("Ещё"), this);
        more->setObjectName(QStringLiteral("btnMore"));
        layout->addWidget(field);
        layout->addWidget(ok);
        layout->addWidget(more);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(more, &QPushButton::clicked, this, [this] {
            SampleDialog inner(QStringLiteral("dlgInner"), this);
            innerResult = inner.exec();
            innerText = inner.text();
        });
    }

    QString text() const { return findChild<QLineEdit*>(QStringLiteral("edText"))->text(); }

    int innerResult = -1;
    QString innerText;
};

void typeAndConfirm(QDialog* dialog, const QString& text)
{
    // QTest::keyClicks knows only ASCII; Cyrillic text goes in as the field's text.
    dialog->findChild<QLineEdit*>(QStringLiteral("edText"))->setText(text);
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
}

} // namespace

class TestModalDialogDriver : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { HV_VERIFY_NO_WINDOWS_LEFT(); }

    void drivesTheDialogInsideItsExec()
    {
        SampleDialog dialog(QStringLiteral("dlgSample"));
        const auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("dlgSample"),
            [](QDialog* shown) { typeAndConfirm(shown, QStringLiteral("Брокер")); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(driver.done());
        QCOMPARE(dialog.text(), QStringLiteral("Брокер"));
    }

    void drivesNestedDialogs()
    {
        SampleDialog dialog(QStringLiteral("dlgOuter"));
        const auto outer = ModalDialogDriver::of<QDialog>(QStringLiteral("dlgOuter"), [](QDialog* shown) {
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("btnMore")), Qt::LeftButton);
            shown->reject();
        });
        const auto inner = ModalDialogDriver::of<QDialog>(QStringLiteral("dlgInner"),
            [](QDialog* shown) { typeAndConfirm(shown, QStringLiteral("inner")); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(dialog.innerResult, int(QDialog::Accepted));
        QCOMPARE(dialog.innerText, QStringLiteral("inner"));
    }

    void anotherDialogIsRejectedAndFails()
    {
        SampleDialog dialog(QStringLiteral("dlgUnexpected"));
        auto driver = ModalDialogDriver::of<QDialog>(
            QStringLiteral("dlgWanted"), [](QDialog*) {}, 100);
        QEXPECT_FAIL("", "a different dialog is rejected when the wanted one does not come", Continue);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(!driver.done());
    }

    void dialogNeverShownFails()
    {
        QEXPECT_FAIL("", "a driver whose dialog never came fails when it goes", Continue);
        {
            const auto driver = ModalDialogDriver::of<QDialog>(QStringLiteral("dlgSample"), [](QDialog*) {});
        }
        QVERIFY(true);
    }

    void leftoverWindowsAreReportedAndClosed()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("frmLeft"));
        window.setWindowTitle(QStringLiteral("Окно"));
        window.show();
        QCOMPARE(closeLeftoverWindows(), QStringList { QStringLiteral("QWidget 'frmLeft' «Окно»") });
        QVERIFY(!window.isVisible());
        QVERIFY(closeLeftoverWindows().isEmpty());
    }
};

HV_TEST_MAIN(TestModalDialogDriver)
#include "tst_modaldialogdriver.moc"
