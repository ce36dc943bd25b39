/*
 * Supplies the real local time through one shared default instance.
 */
#include "util/Clock.h"

namespace zuvelo {

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

const Clock& Clock::system()
{
    static const Clock clock;
    return clock;
}

}  // namespace zuvelo
