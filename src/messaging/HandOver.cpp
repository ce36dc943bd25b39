#include "messaging/HandOver.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace zuvelo {

bool handOver(QObject* context, const std::function<void()>& step)
{
    const QPointer<QObject> guard(context);
    if (guard.isNull()) {
        return false;
    }
    bool done = false;
    const auto run = [&step, &done] {
        try {
            step();
            done = true;
        } catch (...) {
            // A failing display step ends the worker silently.
        }
    };
    if (guard->thread() == QThread::currentThread()) {
        run();  // a blocking call to one's own thread would never return
    } else {
        QMetaObject::invokeMethod(guard.data(), run, Qt::BlockingQueuedConnection);
    }
    return done;
}

}  // namespace zuvelo
