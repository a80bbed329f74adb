/*
 * Finds and drives a modal dialog from inside the event loop that the dialog itself blocks in.
 * Each driver owns a Watcher whose timer starts at construction, so the driver has to exist before
 * the code under test calls exec(). A tick either runs the action on a matching visible widget or,
 * once the deadline has passed, fails the test and dismisses whatever is modal. Leftover windows
 * are described and closed by a separate sweep.
 */
#include "ModalDialogDriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>

namespace testsupport {
namespace {

constexpr int kPollMs = 10;

QString describe(const QWidget* widget)
{
    return QStringLiteral("%1 '%2' «%3»")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
            widget->windowTitle());
}

void fail(const QString& text)
{
    // Calling qFail() directly records the failure without returning from the caller, unlike
    // QFAIL, so the clean-up after it in poll() still runs. The location reported is this
    // helper's, so the text itself must identify the dialog.
    QTest::qFail(text.toUtf8().constData(), __FILE__, __LINE__);
}

} // namespace

class ModalDialogDriver::Watcher : public QObject {
public:
    Watcher(const char* className, const QString& objectName, Action action, int timeoutMs)
        : m_className(className)
        , m_objectName(objectName)
        , m_action(std::move(action))
        , m_deadline(timeoutMs)
    {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

    ~Watcher() override
    {
        // A timeout has already been reported by poll(), so m_failed keeps one missing dialog from
        // being reported twice.
        if (!m_done && !m_failed)
            fail(QStringLiteral("modal dialog %1 was never shown").arg(wanted()));
    }

    bool done() const { return m_done; }

private:
    QString wanted() const
    {
        return QString::fromLatin1(m_className)
            + (m_objectName.isEmpty() ? QString() : " '" + m_objectName + "'");
    }

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->inherits(m_className)
            && (m_objectName.isEmpty() || modal->objectName() == m_objectName)) {
            m_timer.stop(); // before the action, which may open a nested exec()
            // Set before the action runs, so done() is already true inside it and in any nested
            // event loop it starts.
            m_done = true;
            m_action(modal);
            return;
        }
        // The match is tested first, so a dialog that is visible at the first tick after the
        // deadline still gets its action. The time counts from construction, not from exec().
        if (!m_deadline.hasExpired())
            return;
        m_timer.stop();
        m_failed = true;
        if (modal) {
            fail(QStringLiteral("modal dialog %1 was not shown in time; %2 was, and is rejected")
                     .arg(wanted(), describe(modal)));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        } else {
            fail(QStringLiteral("modal dialog %1 was not shown in time").arg(wanted()));
        }
    }

    // Only the pointer is kept, so the string must outlive the watcher; a literal or a
    // meta-object's class name does.
    const char* m_className;
    QString m_objectName;
    Action m_action;
    QDeadlineTimer m_deadline;
    QTimer m_timer;
    bool m_done = false;
    bool m_failed = false;
};

ModalDialogDriver::ModalDialogDriver(
    const char* className, const QString& objectName, Action action, int timeoutMs)
    : m_watcher(std::make_unique<Watcher>(className, objectName, std::move(action), timeoutMs))
{
}

ModalDialogDriver::~ModalDialogDriver() = default;
// Moving hands over the pointer while the Watcher stays at its address, so the `this` captured by
// its timer slot remains valid. Move assignment destroys the watcher held before, which fails the
// test if that one was still waiting.
ModalDialogDriver::ModalDialogDriver(ModalDialogDriver&&) noexcept = default;
ModalDialogDriver& ModalDialogDriver::operator=(ModalDialogDriver&&) noexcept = default;

bool ModalDialogDriver::done() const
{
    return m_watcher && m_watcher->done();
}

QStringList closeLeftoverWindows()
{
    QStringList left;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        left.append(describe(widget));
        widget->close();
        widget->hide(); // a window that refuses to close is still taken off the screen
    }
    return left;
}

} // namespace testsupport
