#include "store/StoreWorker.h"

#include <QMetaObject>

StoreWorker::StoreWorker() : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("com.tesrano.store"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

StoreWorker::~StoreWorker()
{
    // Queued behind every job handed in so far, so none of them is dropped.
    post([this] { m_thread.quit(); });
    m_thread.wait();
}

void StoreWorker::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(job), Qt::QueuedConnection);
}
