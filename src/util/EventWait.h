#pragma once

#include <chrono>
#include <functional>

namespace zuvelo {

// Serves the calling thread's events while `busy` holds, at most for `limit`; true when it
// stopped holding. Work that ends only through an event of this thread (a worker's blocking
// hand-over) can finish meanwhile, which a sleep would never let it.
bool serveEventsWhile(const std::function<bool()>& busy, std::chrono::milliseconds limit);

}  // namespace zuvelo
