/*
 * Owns every thread started through it and remembers, for each kind, the last thread started; the
 * running checks look only at that last thread per kind.
 */
#include "util/ThreadSlots.h"

namespace zuvelo {

ThreadSlots::~ThreadSlots()
{
    for (auto& thread : m_threads) {
        // A running QThread must not be destroyed, so such a thread is released from ownership
        // instead of deleted.
        if (thread && !thread->isFinished() && thread->isRunning()) {
            (void)thread.release();  // the process ends around it
        }
    }
}

QThread* ThreadSlots::start(Kind kind, std::unique_ptr<QThread> thread)
{
    QThread* raw = thread.get();
    m_threads.push_back(std::move(thread));
    // A thread of the same kind started earlier stays owned in m_threads but is no longer checked.
    m_slots[kind] = raw;
    raw->start(QThread::LowPriority);
    return raw;
}

bool ThreadSlots::isRunning(Kind kind) const
{
    const QThread* thread = m_slots[kind];
    return thread != nullptr && !thread->isFinished();
}

bool ThreadSlots::anyRunning() const
{
    for (int kind = 0; kind < KindCount; ++kind) {
        if (isRunning(static_cast<Kind>(kind))) {
            return true;
        }
    }
    return false;
}

}  // namespace zuvelo
