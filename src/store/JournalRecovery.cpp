/*
 * Replays each record of the send journal into outgoing. A record is cleared only after its row
 * has been written or found present, so an Error thrown midway leaves that record and the later
 * ones in the journal. Accepted records are matched by message id, unknown ones by phone, text and
 * start time, so a second run writes no duplicates.
 */
#include "store/JournalRecovery.h"

#include "store/HistoryTables.h"
#include "store/SendJournal.h"

namespace zuvelo {

int writeJournalToHistory(SendJournal& journal, const QSqlDatabase& db, const QString& unknownText)
{
    int written = 0;
    for (const SendJournal::Record& record : journal.records()) {
        if (record.accepted) {
            // The row may have been written just before the program ended.
            const bool stored = !record.row.messageid.isEmpty() &&
                                historytables::countOutgoing(db, record.row.messageid) > 0;
            // A record with an empty message id cannot be matched, so it is always inserted.
            if (!stored) {
                historytables::insertSent(db, record.row);
                ++written;
            }
        } else if (!historytables::unknownExists(db, record.phone, record.sms, record.at)) {
            historytables::insertUnknown(db, record.name, record.phone, record.sms, record.at,
                                         unknownText);
            ++written;
        }
        journal.clear(record.id);
    }
    return written;
}

}  // namespace zuvelo
