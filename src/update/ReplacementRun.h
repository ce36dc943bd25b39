#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace zuvelo {

// The second run of an update: the new executable, started under the update's file name,
// puts itself in the program's place and starts it.
struct ReplacementRun
{
    QString ownPath;  // the running update copy
    QString target;   // the program's executable beside it
    std::chrono::milliseconds firstWait{3600};
    std::chrono::milliseconds endWait{1000};

    // Waits for the old program to end, ends it when it still runs, copies this executable over
    // it and starts it. Returns the failure's text, empty on success; the program's file stays
    // as it was when the copy fails. The window's events are served during the waits and the copy.
    QString run() const;
};

}  // namespace zuvelo
