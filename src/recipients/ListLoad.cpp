#include "recipients/ListLoad.h"

#include <QThread>

namespace zuvelo {

ListLoad::ListLoad(ListReader reader, QString path, QObject* parent)
    : QObject(parent), m_reader(reader), m_path(std::move(path))
{}

ListLoad::~ListLoad()
{
    if (m_thread) {
        m_cancel.store(true);
        m_thread->wait();
        const std::lock_guard ordered(m_resultLock);  // the thread's last write, seen
    }
}

bool ListLoad::running() const
{
    return m_thread && !m_thread->isFinished();
}

void ListLoad::start()
{
    if (m_thread) {
        return;
    }
    m_thread.reset(QThread::create([this] {
        ListReadResult result = m_reader.read(m_path, m_cancel, [this](int permille) {
            // Posted: this object lives on the owner's thread, and the destructor waits for
            // this thread before the object goes. A posted call by name leaves nothing of
            // this thread's to be freed on the other one.
            QMetaObject::invokeMethod(this, "reportProgress", Qt::QueuedConnection,
                                      Q_ARG(int, permille));
        });
        const std::lock_guard lock(m_resultLock);
        m_result = std::move(result);
    }));
    connect(m_thread.get(), &QThread::finished, this, &ListLoad::threadEnded);
    m_thread->start();
}

void ListLoad::reportProgress(int permille)
{
    emit progressed(permille);
}

void ListLoad::cancel()
{
    m_cancel.store(true);
}

void ListLoad::threadEnded()
{
    m_thread->wait();
    ListReadResult result;
    {
        const std::lock_guard lock(m_resultLock);
        result = std::move(m_result);
    }
    if (m_cancel.load()) {
        result = ListReadResult{ListReadResult::Outcome::Cancelled, {}, {}};
    }
    emit finished(result);
}

}  // namespace zuvelo
