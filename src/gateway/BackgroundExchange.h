#pragma once

#include "gateway/ExchangeRunner.h"
#include "util/Error.h"

namespace zuvelo {

// Runs each exchange on a thread of its own while the calling (UI) thread waits in a local event
// loop: the window repaints, takes the stop button and the close, and the shutdown can end the
// program around an exchange that hangs.
class BackgroundExchange final : public ExchangeRunner
{
public:
    // Thrown when the application quits while an exchange still runs: its outcome is unknown.
    class Abandoned final : public Error
    {
    public:
        Abandoned();
    };

    QByteArray run(std::function<QByteArray()> job) override;

    // True while an exchange runs; the shutdown waits for it like for a worker.
    bool running() const { return m_running > 0; }

private:
    int m_running = 0;
};

}  // namespace zuvelo
