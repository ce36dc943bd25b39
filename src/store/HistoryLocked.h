#pragma once

#include "util/Error.h"

#include <QSqlError>

namespace zuvelo {

// Another connection held the history locked for longer than the busy time-out: the same
// statement may well work a moment later.
class HistoryLocked final : public Error
{
public:
    using Error::Error;
};

// SQLite's "busy" and "locked", also in their extended forms.
inline bool sqliteLocked(const QSqlError& error)
{
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number) & 0xff;
    return number && (code == 5 || code == 6);
}

}  // namespace zuvelo
