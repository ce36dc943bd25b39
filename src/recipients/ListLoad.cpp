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
        m_result = m_reader.read(m_path, m_cancel, [this](int permille) {
            // Posted: this object lives on the owner's thread, and the destructor waits for
            // this thread before the object goes.
            QMetaObject::invokeMethod(
                this, [this, permille] { emit progressed(permille); }, Qt::QueuedConnection);
        });
    }));
    connect(m_thread.get(), &QThread::finished, this, &ListLoad::threadEnded);
    m_thread->start();
}

void ListLoad::cancel()
{
    m_cancel.store(true);
}

void ListLoad::threadEnded()
{
    m_thread->wait();
    if (m_cancel.load()) {
        m_result = ListReadResult{ListReadResult::Outcome::Cancelled, {}, {}};
    }
    emit finished(m_result);
}

}  // namespace zuvelo
