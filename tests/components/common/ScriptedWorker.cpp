#include "ScriptedWorker.h"

#include "soap/SoapError.h"

#include <stdexcept>

namespace testworker {

ScriptedWorker::ScriptedWorker(Action action, std::shared_ptr<Probe> probe, bool gated)
    : TypedWorker(components::StatusWording::ServiceLocation)
    , m_action(action)
    , m_probe(std::move(probe))
    , m_gated(gated)
{
}

ScriptedWorker::~ScriptedWorker()
{
    m_probe->destroyedOnOwnThread = (m_thread == QThread::currentThread());
    m_probe->destroyed = true;
}

void ScriptedWorker::cancel()
{
    m_probe->cancelledOnOwnThread = (m_thread == QThread::currentThread());
    if (m_loop)
        m_loop->quit();
}

QString ScriptedWorker::call()
{
    m_thread = QThread::currentThread();
    m_probe->entered = true;
    if (m_gated)
        m_probe->gate.acquire();
    switch (m_action) {
    case Action::Succeed: return QStringLiteral("paths");
    case Action::FailWithCode: throw components::WorkerError({ QStringLiteral("Меню не найдено"), -1 });
    case Action::FailSoapHttp:
        throw soap::SoapError(soap::SoapError::Kind::Http, QStringLiteral("Gone"), 404);
    case Action::FailPlain: throw std::runtime_error("Ответ не прочитан");
    case Action::Abort: throw components::WorkerAbort();
    case Action::WaitForCancel: {
        // Waits as a SOAP call does: in an event loop of the worker's own thread.
        QEventLoop loop;
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
        return QStringLiteral("cancelled");
    }
    case Action::Hang:
        while (!m_probe->release)
            QThread::msleep(5);
        return QStringLiteral("late");
    }
    return {};
}

Form::Form()
    : link(new components::WorkerLink(this))
{
}

void Form::startAttempt(Action action, const std::shared_ptr<Probe>& probe, bool gated)
{
    link->start(
        std::make_unique<ScriptedWorker>(action, probe, gated),
        [this](const QString& result) {
            deliveredOffThread |= QThread::currentThread() != thread();
            data.append(result);
        },
        [this](const components::WorkerFailure& failure) {
            deliveredOffThread |= QThread::currentThread() != thread();
            errors.append(failure);
        });
}

} // namespace testworker
