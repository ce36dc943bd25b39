#pragma once

#include <QDateTime>

namespace zuvelo {

// Where the program reads the current moment; tests hand a clock of their own to what they
// drive, so that log entries, look-back windows and file names are predictable.
class Clock
{
public:
    virtual ~Clock() = default;

    // The current local date and time.
    virtual QDateTime now() const;

    // The system's clock, shared by everything that is given no other.
    static const Clock& system();
};

}  // namespace zuvelo
