#pragma once

#include <QSqlDatabase>
#include <QString>

namespace zuvelo {

class SendJournal;

// Writes what the journal of messages in flight holds into "outgoing" and clears it: a message
// the gateway accepted with the values of its reply, unless its row is there already; a message
// whose outcome is unknown as such a row, with `unknownText` as its description. Returns the
// rows written. Throws Error at the first record that cannot be written; it and the ones after
// it stay for the next try.
int writeJournalToHistory(SendJournal& journal, const QSqlDatabase& db, const QString& unknownText);

}  // namespace zuvelo
