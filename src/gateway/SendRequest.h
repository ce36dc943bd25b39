#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace zuvelo {

class GatewayClient;
class SendJournal;

// The send request body: one line of XML with the text and the number as character data.
// Characters XML cannot carry at all (controls other than tab, LF and CR) are dropped.
QString sendRequestBody(const QString& number, const QString& sms);

struct SendOutcome
{
    enum class Kind
    {
        Accepted,  // the gateway took the message
        Refused,   // the gateway answered with a status instead
        Failed,    // a check, the connection or the reply failed
    };
    // What became of the message: the workflows decide on this, never on the display text,
    // which follows the language of the moment.
    Kind kind = Kind::Failed;
    QString messageId;  // the gateway's id of an accepted message
    QString code;       // the gateway's status code of a refused one; empty without one
    // For display: message text 6 on success; otherwise empty, the gateway's message or an
    // error literal with its detail.
    QString result;
    // The reply's credit and price for "creditvl" and "pricesentvl", set once read from an
    // accepted message; they keep their values when a later step of the send fails.
    std::optional<QString> credit;
    std::optional<QString> price;

    bool accepted() const { return kind == Kind::Accepted; }
};

// Sends one message and records it as a new row of "outgoing" on `db` (open, owned by the
// calling thread). `phone` may hold spaces; `sms` is expected trimmed. No failure leaves a
// row behind. Throws Error, without catching it, when the request cannot be logged or the
// journal cannot be written (no exchange is made then) and when a status reply is not
// well-formed XML.
//
// With a journal, the message is recorded there before its request and cleared once its
// outcome is known; a message the gateway accepted whose row cannot be written is a success
// with a warning box, and stays in the journal until the history takes it. While another
// program holds the history locked, the row is tried again as long as `keepTrying` says so
// (the status bar tells why the send waits); none: not at all.
SendOutcome sendsms(const GatewayClient& client, const QSqlDatabase& db, const QString& name,
                    const QString& phone, const QString& sms, SendJournal* journal = nullptr,
                    const std::function<bool()>& keepTrying = {});

}  // namespace zuvelo
