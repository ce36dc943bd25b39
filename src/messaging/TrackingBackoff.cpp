/*
 * Doubles the wait after each failure, starting from twice the normal interval and capped at
 * kLongest: with a normal 30 s, the waits are 60, 120, 240, 480, then 600 s.
 */
#include "messaging/TrackingBackoff.h"

#include <algorithm>

namespace zuvelo {

std::chrono::milliseconds TrackingBackoff::failed(const QString& error)
{
    ++m_failures;
    m_lastError = error;
    m_wait = std::min(kLongest, m_failures == 1 ? m_normal * 2 : m_wait * 2);
    m_wait = std::max(m_wait, m_normal);
    return m_wait;
}

std::chrono::milliseconds TrackingBackoff::succeeded()
{
    m_failures = 0;
    m_wait = m_normal;
    m_lastError.clear();
    return m_normal;
}

}  // namespace zuvelo
