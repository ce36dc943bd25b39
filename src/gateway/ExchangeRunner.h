#pragma once

#include <QByteArray>
#include <functional>

namespace zuvelo {

// Runs the blocking part of a gateway exchange. The window's interactive calls run it on a
// worker while the window keeps serving its events; without a runner it runs where it is called.
class ExchangeRunner
{
public:
    virtual ~ExchangeRunner() = default;

    // Returns what the job returned, or throws what it threw.
    virtual QByteArray run(std::function<QByteArray()> job) = 0;
};

}  // namespace zuvelo
