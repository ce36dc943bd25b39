#pragma once

#include <QThread>
#include <array>
#include <memory>
#include <vector>

namespace zuvelo {

// The most recent worker of each kind. Workers are kept until the program ends so that
// shutdown can ask whether each one has finished; one still running when the program ends is
// never destroyed (destroying a running QThread aborts the process).
class ThreadSlots final
{
public:
    enum Kind
    {
        Delivery,
        Incoming,
        Credit,
        NewVersion,
        KindCount
    };

    ThreadSlots() = default;
    ~ThreadSlots();
    ThreadSlots(const ThreadSlots&) = delete;
    ThreadSlots& operator=(const ThreadSlots&) = delete;

    // Puts the worker in its slot and starts it below normal priority.
    QThread* start(Kind kind, std::unique_ptr<QThread> thread);
    QThread* slot(Kind kind) const { return m_slots[kind]; }
    bool isRunning(Kind kind) const;
    bool anyRunning() const;

private:
    std::array<QThread*, KindCount> m_slots{};
    std::vector<std::unique_ptr<QThread>> m_threads;
};

}  // namespace zuvelo
