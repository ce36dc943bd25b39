#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace zuvelo {

// Runs blocking jobs (an exchange with the gateway, a download, a history write) each on a
// thread of its own and hands their end back to the thread this object lives on, as an ordinary
// event: nobody waits in a loop of its own for a job.
class BackgroundJobs final : public QObject
{
    Q_OBJECT

public:
    // What the job threw, or null.
    using Done = std::function<void(std::exception_ptr)>;

    explicit BackgroundJobs(QObject* parent = nullptr);
    // Waits for the jobs still running, so that none outlives what it works with; their ends
    // are not delivered. The shutdown waits for them first, or ends the process around them.
    ~BackgroundJobs() override;
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    void start(std::function<void()> job, Done done);
    bool running() const { return !m_jobs.empty(); }

signals:
    // The last running job has ended and its end was handled.
    void idle();

private:
    struct Job;

    void finish(Job* job);

    std::vector<std::unique_ptr<Job>> m_jobs;
};

}  // namespace zuvelo
