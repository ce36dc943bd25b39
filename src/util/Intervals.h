#pragma once

#include <chrono>

namespace zuvelo {

// Every waiting time of the program in one place, so tests can shorten them.
struct Intervals
{
    std::chrono::milliseconds delivery{8000};
    std::chrono::milliseconds incoming{11000};
    std::chrono::milliseconds shutdownGrace{3400};
    std::chrono::milliseconds shutdownTail{300};
    std::chrono::hours deliveryLookBack{24 * 30};
};

}  // namespace zuvelo
