#include "util/BackgroundJobs.h"

#include <QThread>
#include <algorithm>
#include <atomic>

namespace zuvelo {

struct BackgroundJobs::Job
{
    std::unique_ptr<QThread> thread;
    std::exception_ptr error;  // written by the thread, read after it was joined
    // Released by the thread as its last step, acquired before its results are read: the
    // hand-over in the language's own terms, which the thread checks can follow.
    std::atomic<bool> ended{false};
    Done done;
};

BackgroundJobs::BackgroundJobs(QObject* parent) : QObject(parent) {}

BackgroundJobs::~BackgroundJobs()
{
    for (const std::unique_ptr<Job>& job : m_jobs) {
        job->thread->disconnect(this);
        job->thread->wait();
        job->ended.load(std::memory_order_acquire);
    }
}

void BackgroundJobs::start(std::function<void()> job, Done done)
{
    auto entry = std::make_unique<Job>();
    Job* raw = entry.get();
    raw->done = std::move(done);
    raw->thread.reset(QThread::create([raw, job = std::move(job)]() mutable {
        try {
            job();
        } catch (...) {
            raw->error = std::current_exception();
        }
        job = nullptr;  // what it captured goes before the hand-over, not after
        raw->ended.store(true, std::memory_order_release);
    }));
    connect(
        raw->thread.get(), &QThread::finished, this, [this, raw] { finish(raw); },
        Qt::QueuedConnection);
    m_jobs.push_back(std::move(entry));
    raw->thread->start();
}

void BackgroundJobs::finish(Job* job)
{
    const auto found =
        std::find_if(m_jobs.begin(), m_jobs.end(),
                     [job](const std::unique_ptr<Job>& each) { return each.get() == job; });
    if (found == m_jobs.end()) {
        return;
    }
    std::unique_ptr<Job> ended = std::move(*found);
    m_jobs.erase(found);
    ended->thread->wait();
    ended->ended.load(std::memory_order_acquire);  // what the job wrote is visible from here
    if (ended->done) {
        ended->done(ended->error);
    }
    if (m_jobs.empty()) {
        emit idle();
    }
}

}  // namespace zuvelo
