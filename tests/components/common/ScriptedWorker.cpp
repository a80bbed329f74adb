/*
 * Carries out one scripted action per worker and records what reaches the form. startAttempt()
 * hands the worker to the link, call() runs on the worker's thread, and its returned text,
 * exception or progress values come back through the three callbacks. Test and worker both hold
 * the Probe by shared_ptr, so it can still be read after the worker is gone.
 */
#include "ScriptedWorker.h"

#include "soap/SoapChannel.h"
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
    // m_thread stays null if call() never ran, and this flag is then false. destroyed is set last,
    // so whoever sees it can already read this one.
    m_probe->destroyedOnOwnThread = (m_thread == QThread::currentThread());
    m_probe->destroyed = true;
}

QString ScriptedWorker::call()
{
    m_thread = QThread::currentThread();
    // Set before the gate, so a test can wait for this flag and know that the worker has begun but
    // not acted yet.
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
    case Action::Hang:
        while (!m_probe->release)
            QThread::msleep(5);
        return QStringLiteral("late");
    case Action::CallServer:
        channel().setUrl(m_probe->url);
        channel().call({ QStringLiteral("urn:test"), QStringLiteral("Wait") }, {});
        return QStringLiteral("answered");
    case Action::ReportProgress:
        progress(1);
        progress(2);
        return QStringLiteral("paths");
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
            // One delivery off the form's thread is enough: |= does not clear the flag again.
            deliveredOffThread |= QThread::currentThread() != thread();
            data.append(result);
        },
        [this](const components::WorkerFailure& failure) {
            deliveredOffThread |= QThread::currentThread() != thread();
            errors.append(failure);
        },
        [this](const int& value) {
            deliveredOffThread |= QThread::currentThread() != thread();
            progress.append(value);
        });
}

} // namespace testworker
