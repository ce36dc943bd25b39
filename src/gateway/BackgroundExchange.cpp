#include "gateway/BackgroundExchange.h"

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <exception>
#include <memory>

namespace zuvelo {
namespace {

struct Outcome
{
    QByteArray result;
    std::exception_ptr error;
    // Released by the worker after the result, acquired before it is read: the hand-over in
    // the language's own terms, which the thread checks can follow.
    std::atomic<bool> done{false};
};

}  // namespace

BackgroundExchange::Abandoned::Abandoned()
    : Error(QStringLiteral("The program is ending; the exchange with the gateway was left "
                           "unfinished."))
{}

QByteArray BackgroundExchange::run(std::function<QByteArray()> job)
{
    // Shared, so a thread left behind by a quitting application writes into live memory.
    auto outcome = std::make_shared<Outcome>();
    std::unique_ptr<QThread> thread(QThread::create([outcome, job = std::move(job)] {
        try {
            outcome->result = job();
        } catch (...) {
            outcome->error = std::current_exception();
        }
        outcome->done.store(true, std::memory_order_release);
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    ++m_running;
    thread->start();
    loop.exec();
    --m_running;
    if (!thread->isFinished()) {
        // Only an application that quits leaves the loop early. A running QThread must not be
        // destroyed; it goes when it finishes, or the process ends around it.
        QThread* left = thread.release();
        QObject::connect(left, &QThread::finished, left, &QObject::deleteLater);
        throw Abandoned();
    }
    thread->wait();
    outcome->done.load(std::memory_order_acquire);
    if (outcome->error) {
        std::rethrow_exception(outcome->error);
    }
    return outcome->result;
}

}  // namespace zuvelo
