#pragma once

#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace testsupport {

// Drives a modal dialog that the code under test shows with exec(): from the moment it is made
// the driver polls, from the event loop of that exec(), for the active modal widget of the given
// class (and objectName, when one is given); once that widget is visible the action runs on it,
// once. The action fills fields and clicks buttons as a user would, and ends with the dialog
// closed (accept, reject or a button that closes it).
//
// Failures are bounded and clear: a different modal widget still showing when the time is up is
// rejected (so nothing blocks) and fails the test, and a driver destroyed without its action
// having run fails the test with "never shown".
//
//   auto driver = ModalDialogDriver::of<QDialog>("ConnectDialog", [](QDialog* dialog) {
//       dialog->findChild<QLineEdit*>("edUser")->setText("broker");
//       QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
//   });
//   form.connectToExchange();   // shows the dialog with exec()
//   QVERIFY(driver.done());
class ModalDialogDriver {
public:
    using Action = std::function<void(QWidget*)>;

    // `className` as in QObject::inherits ("QDialog", "QMessageBox", a class of ours).
    ModalDialogDriver(const char* className, const QString& objectName, Action action, int timeoutMs = 5000);
    ~ModalDialogDriver();
    ModalDialogDriver(ModalDialogDriver&&) noexcept;
    ModalDialogDriver& operator=(ModalDialogDriver&&) noexcept;

    template<typename Dialog>
    static ModalDialogDriver of(
        const QString& objectName, std::function<void(Dialog*)> action, int timeoutMs = 5000)
    {
        return ModalDialogDriver(
            Dialog::staticMetaObject.className(), objectName,
            [action = std::move(action)](QWidget* widget) { action(static_cast<Dialog*>(widget)); },
            timeoutMs);
    }

    // The action has run.
    bool done() const;

    class Watcher;

private:
    std::unique_ptr<Watcher> m_watcher;
};

// Closes every top-level window still visible and describes each ("Class 'objectName' «title»");
// empty when none was left. Call it from cleanup() through HV_VERIFY_NO_WINDOWS_LEFT().
QStringList closeLeftoverWindows();

} // namespace testsupport

// In cleanup(): fails the test that left a window open, and closes it so the next test starts clean.
#define HV_VERIFY_NO_WINDOWS_LEFT()                                                                          \
    do {                                                                                                     \
        const QStringList left_ = testsupport::closeLeftoverWindows();                                       \
        QVERIFY2(left_.isEmpty(),                                                                            \
            qPrintable(QStringLiteral("windows left open: ") + left_.join(QStringLiteral("; "))));           \
    } while (false)
