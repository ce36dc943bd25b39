#pragma once

#include "util/Clock.h"

#include <optional>

namespace zuvelo::test {

// The system's time until a test sets one; then that moment, standing still.
class TestClock final : public Clock
{
public:
    QDateTime now() const override { return m_fixed ? *m_fixed : Clock::now(); }
    void set(const QDateTime& when) { m_fixed = when; }
    void reset() { m_fixed.reset(); }

private:
    std::optional<QDateTime> m_fixed;
};

}  // namespace zuvelo::test
