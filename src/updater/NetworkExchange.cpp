#include "updater/NetworkExchange.h"

#include "components/common/Cancellation.h"

#include <QNetworkReply>
#include <QSemaphore>
#include <QThread>

#include <optional>

namespace components {

NetworkExchange::NetworkExchange()
    : m_thread(std::make_unique<QThread>())
    , m_context(new QObject)
{
    m_thread->setObjectName(QStringLiteral("NetworkExchange"));
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

NetworkExchange::~NetworkExchange()
{
    // The context, its manager and any reply are deleted on their own thread, then the thread ends.
    QMetaObject::invokeMethod(
        m_context, [context = m_context] { delete context; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool NetworkExchange::run(const Start& start, Cancellation* cancellation)
{
    m_abort = false;
    const quint64 run = ++m_run;
    std::optional<Cancellation::Registration> registration;
    if (cancellation) {
        registration = cancellation->onCancel([this, run] {
            m_abort = true;
            // Still queued after this run ended, it must not reach a later run's reply.
            QMetaObject::invokeMethod(
                m_context,
                [this, run] {
                    if (m_current && m_currentRun == run)
                        m_current->abort();
                },
                Qt::QueuedConnection);
        });
    }

    QSemaphore done;
    QMetaObject::invokeMethod(
        m_context,
        [this, run, &start, &done] {
            // An abort posted before this ran found nothing to abort; the flag tells.
            if (!m_manager)
                m_manager = new QNetworkAccessManager(m_context);
            QNetworkReply* reply = m_abort ? nullptr : start(*m_manager);
            if (!reply) {
                done.release();
                return;
            }
            m_current = reply;
            m_currentRun = run;
            QObject::connect(reply, &QNetworkReply::finished, m_context, [this, reply, &done] {
                m_current = nullptr;
                reply->deleteLater();
                done.release();
            });
            if (m_abort)
                reply->abort();
        },
        Qt::QueuedConnection);
    done.acquire();
    registration.reset();
    return !m_abort;
}

} // namespace components
