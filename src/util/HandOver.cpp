#include "util/HandOver.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zuvelo {
namespace {

// Every hand-over is ordered by this lock rather than by the event queue alone, so that
// thread checkers, which cannot see inside Qt, see what the two threads share.
std::mutex g_lock;
std::condition_variable g_ended;

struct Waiter
{
    bool ended = false;
    bool done = false;
};

// Ends the worker's wait when the posted step is destroyed, run or not (a window that is
// gone drops its pending events).
class Wake
{
public:
    explicit Wake(std::shared_ptr<Waiter> waiter) : m_waiter(std::move(waiter)) {}
    Wake(const Wake&) = delete;
    Wake& operator=(const Wake&) = delete;
    ~Wake()
    {
        const std::lock_guard lock(g_lock);
        m_waiter->ended = true;
        g_ended.notify_all();
    }
    void markDone()
    {
        const std::lock_guard lock(g_lock);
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
    std::unique_lock lock(g_lock);
    auto waiter = std::make_shared<Waiter>();
    QMetaObject::invokeMethod(
        guard.data(),
        [wake = std::make_shared<Wake>(waiter), &step]() mutable {
            {
                const std::lock_guard ordered(g_lock);  // after the worker's wait began
            }
            try {
                step();
                wake->markDone();
            } catch (...) {
                // A failing display step ends the worker silently.
            }
            wake.reset();
        },
        Qt::QueuedConnection);
    g_ended.wait(lock, [&waiter] { return waiter->ended; });
    return waiter->done;
}

}  // namespace zuvelo
