#pragma once

#include <QByteArray>
#include <functional>

namespace zuvelo {

// Carries the blocking part of an exchange in place of the HTTPS request itself: the seam through
// which the fuzz targets and tests hand replies in. Without a runner the request is made where
// it is called.
class ExchangeRunner
{
public:
    virtual ~ExchangeRunner() = default;

    // Returns what the job returned, or throws what it threw.
    virtual QByteArray run(std::function<QByteArray()> job) = 0;
};

}  // namespace zuvelo
