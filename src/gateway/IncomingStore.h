#pragma once

#include "gateway/Tincoming.h"
#include "util/Error.h"

#include <QSqlDatabase>

namespace zuvelo {

enum class IncomingStored
{
    Stored,         // a new row of "incoming"; an answer was linked to its sent message
    AlreadyStored,  // the id was stored before; nothing changed
    NotStored,      // a type that is kept nowhere
};

// The test whether a message is stored already could not be made: nothing was stored.
class IncomingCountFailed final : public Error
{
public:
    using Error::Error;
};

// Keeps a fetched message in "incoming" on `db` (open, owned by the calling thread), once per
// message id. An answer stored anew has its text appended, after one space, to the "answer" of
// the sent message it answers; a message fetched again is not appended twice. The row and the
// link are written together or not at all, in one write transaction with the test whether the
// message is stored already, so two runs that fetched the same message store it once. Throws
// IncomingCountFailed when that test fails, Error when another step does.
IncomingStored storeincoming(const QSqlDatabase& db, const Tincoming& r);

}  // namespace zuvelo
