#pragma once

#include <QString>
#include <chrono>

namespace zuvelo {

// The wait before the next tracking run: the normal interval after a run that worked; after a
// run that failed, twice the last wait, up to ten minutes, so that a lasting fault (a locked
// history, a gateway that answers nonsense) neither stops tracking for good nor hammers it.
class TrackingBackoff final
{
public:
    static constexpr std::chrono::milliseconds kLongest{10 * 60 * 1000};
    // Failed runs in a row after which the clerk is told.
    static constexpr int kFailuresShown = 3;

    explicit TrackingBackoff(std::chrono::milliseconds normal) : m_normal(normal) {}

    // The wait after a run that ended with an error.
    std::chrono::milliseconds failed(const QString& error);
    // The wait after a run that worked.
    std::chrono::milliseconds succeeded();

    int failures() const { return m_failures; }
    bool failing() const { return m_failures >= kFailuresShown; }
    const QString& lastError() const { return m_lastError; }

private:
    std::chrono::milliseconds m_normal;
    std::chrono::milliseconds m_wait{0};
    int m_failures = 0;
    QString m_lastError;
};

}  // namespace zuvelo
