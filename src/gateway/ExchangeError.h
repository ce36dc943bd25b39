#pragma once

#include "util/Error.h"

namespace zuvelo {

// A failed exchange. When the whole request reached the server and no answer refused it (the
// reply was cut off, too large or too late), the server may have carried it out: its outcome
// is unknown.
class ExchangeError final : public Error
{
public:
    ExchangeError(QString text, bool outcomeUnknown)
        : Error(std::move(text)), m_outcomeUnknown(outcomeUnknown)
    {}

    bool outcomeUnknown() const { return m_outcomeUnknown; }

private:
    bool m_outcomeUnknown;
};

}  // namespace zuvelo
