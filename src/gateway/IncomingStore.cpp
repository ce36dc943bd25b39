/*
 * Stores a fetched message once per id inside one immediate write transaction. It checks for an
 * earlier copy before it checks the type, then inserts the row and, for an answer, appends its
 * text to the sent message.
 */
#include "gateway/IncomingStore.h"

#include "store/HistoryTables.h"
#include "store/WriteTransaction.h"

namespace zuvelo {

IncomingStored storeincoming(const QSqlDatabase& db, const Tincoming& r)
{
    WriteTransaction transaction(db, WriteTransaction::Lock::Immediate);
    bool isNew = false;
    try {
        isNew = historytables::countIncoming(db, r.idmessage) == 0;
    } catch (const Error& e) {
        // Rewrapped so the caller can tell that the check itself failed and nothing was written.
        throw IncomingCountFailed(e.text());
    }
    if (r.typ != kIncomingMessageType && r.typ != kAnswerMessageType) {
        return IncomingStored::NotStored;
    }
    if (!isNew) {
        return IncomingStored::AlreadyStored;
    }
    historytables::insertIncoming(
        db, {r.idmessage, r.sender, r.recipient, r.sms, r.sent_at, r.typ, r.in_reply_to});
    // Linked only when stored anew, so a message fetched twice never appends its text twice.
    if (r.typ == kAnswerMessageType) {
        historytables::appendAnswer(db, r.in_reply_to, r.sms);
    }
    transaction.commit();
    return IncomingStored::Stored;
}

}  // namespace zuvelo
