#pragma once

#include <chrono>

namespace zuvelo {

// Every waiting time of the program in one place, so tests can shorten them.
struct Intervals
{
    std::chrono::milliseconds delivery{8000};
    std::chrono::milliseconds incoming{11000};
    // A recipient list load shows its progress box once it runs this long.
    std::chrono::milliseconds listProgress{400};
    std::chrono::milliseconds shutdownGrace{3400};
    std::chrono::milliseconds shutdownTail{300};
    std::chrono::hours deliveryLookBack{24 * 30};
    // The update's second run: the old program's time to end, and after it was ended.
    std::chrono::milliseconds replacementWait{3600};
    std::chrono::milliseconds replacementEndWait{1000};
    // An update download that receives nothing for this long has failed.
    std::chrono::milliseconds updateStall{30000};
};

}  // namespace zuvelo
