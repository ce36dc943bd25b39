#include "messaging/HandOver.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zuvelo {
namespace {

// The worker's side of one hand-over. Standard primitives rather than a blocking queued call,
// so that thread checkers see the order between the two threads.
struct Waiter
{
    std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    bool done = false;
};

// Wakes the worker when the posted step is destroyed, run or not (a window that is gone
// drops its pending events).
class Wake
{
public:
    explicit Wake(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) {}
    Wake(Wake&& other) noexcept = default;
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;
    ~Wake()
    {
        if (m_waiter) {
            const std::lock_guard lock(m_waiter->mutex);
            m_waiter->ended = true;
            m_waiter->finished.notify_all();
        }
    }
    void markDone()
    {
        const std::lock_guard lock(m_waiter->mutex);
        m_waiter->done = true;
    }

private:
    std::shared_ptr<Waiter> m_waiter;
};

}  // namespace

bool handOver(QObject* context, const std::function<void()>& step)
{
    const QPointer<QObject> guard(context);
    if (guard.isNull()) {
        return false;
    }
    if (guard->thread() == QThread::currentThread()) {
        try {
            step();  // a wait for one's own thread would never end
            return true;
        } catch (...) {
            return false;
        }
    }
    auto waiter = std::make_shared<Waiter>();
    auto wake = std::make_shared<Wake>(waiter);
    QMetaObject::invokeMethod(
        guard.data(),
        [wake = std::move(wake), &step]() mutable {
            try {
                step();
                wake->markDone();
            } catch (...) {
                // A failing display step ends the worker silently.
            }
            wake.reset();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(waiter->mutex);
    waiter->finished.wait(lock, [&waiter] { return waiter->ended; });
    return waiter->done;
}

}  // namespace zuvelo
