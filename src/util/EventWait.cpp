/*
 * Runs a nested event loop until the predicate turns false or the limit passes, checking it every
 * 20 ms; a predicate already false returns at once, with no loop.
 */
#include "util/EventWait.h"

#include <QEventLoop>
#include <QTimer>

namespace zuvelo {

bool serveEventsWhile(const std::function<bool()>& busy, std::chrono::milliseconds limit)
{
    if (!busy()) {
        return true;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&busy, &loop] {
        if (!busy()) {
            loop.quit();
        }
    });
    deadline.start(limit);
    poll.start(20);
    loop.exec();
    return !busy();
}

}  // namespace zuvelo
