#include "gateway/SendRequest.h"

#include "gateway/ExchangeError.h"
#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "store/HistoryLocked.h"
#include "store/HistoryTables.h"
#include "store/SendJournal.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/Trim.h"

namespace zuvelo {
namespace {

constexpr qsizetype kMinimumCredentialLength = 4;
constexpr int kStatusSent = 1000;

bool allowedInXml(char16_t c)
{
    return c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
}

// The accepted message's values, read from a data reply, as its history row. Every failure
// here is failure point 34.
historytables::SentRow readAccepted(const QDomElement& root, const QString& name,
                                    const QString& number, const QString& sms, SendOutcome& outcome)
{
    const QDomElement message = root.firstChildElement(QStringLiteral("message"));
    const QString creditText = childText(root, QStringLiteral("credit"));
    const QString priceText = childText(message, QStringLiteral("price"));
    outcome.credit = narodnifloatstring(creditText);
    outcome.price = narodnifloatstring(priceText);
    const QDateTime sent = caszbrany(childText(message, QStringLiteral("send_at")));
    const QString messageid = childText(message, QStringLiteral("id"));
    return {name,
            number,
            sms,
            sent,
            messageid,
            nodevaluetofloat(priceText),
            nodevaluetofloat(creditText),
            kStatusSent};
}

// The message's record in the journal of messages in flight, cleared when the send ends unless
// it was kept: its outcome is unknown, or the gateway took it and the history did not.
class InFlight final
{
public:
    InFlight(SendJournal* journal, const GatewayClient& client, const QString& name,
             const QString& number, const QString& sms)
        : m_journal(journal), m_name(name), m_number(number), m_sms(sms), m_at(client.clock().now())
    {
        if (m_journal == nullptr) {
            return;
        }
        try {
            m_id = m_journal->add(name, number, sms, m_at);
        } catch (const Error& e) {
            throw Error(dmText(Txt::JournalNotWritable) + QLatin1Char(' ') + e.text());
        }
    }
    ~InFlight()
    {
        if (m_journal == nullptr || m_kept) {
            return;
        }
        try {
            m_journal->clear(m_id);
        } catch (const Error&) {
            // Left in the file: at worst a message the gateway refused shows as unknown.
        }
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;

    bool journaled() const { return m_journal != nullptr; }
    void accept(const historytables::SentRow& row)
    {
        if (m_journal == nullptr) {
            return;
        }
        try {
            m_journal->accept(m_id, row);
        } catch (const Error&) {
            // Still recorded as in flight: a crash now leaves a row whose outcome is unknown.
        }
    }
    void keep() { m_kept = true; }
    // The gateway may have taken the message: its row says that the outcome is unknown. When the
    // history cannot take it, the journal keeps the message for the next start.
    void recordUnknown(const QSqlDatabase& db)
    {
        try {
            historytables::insertUnknown(db, m_name, m_number, m_sms, m_at,
                                         dmText(Txt::OutcomeUnknown));
        } catch (const Error&) {
            keep();
        }
    }

private:
    SendJournal* m_journal;
    QString m_name;
    QString m_number;
    QString m_sms;
    QDateTime m_at;
    qint64 m_id = 0;
    bool m_kept = false;
};

// A reply that arrived but cannot be read: the message may have been charged.
void unreadableReply(const GatewayClient& client, const QSqlDatabase& db, InFlight& inFlight)
{
    inFlight.recordUnknown(db);
    client.warningBox(dmText(Txt::SendReplyUnreadable));
}

// The accepted message's row. The gateway has taken (and charged) it, so a history that cannot
// be written is no failure of the send when the journal keeps the message for the next start.
void storeAccepted(const GatewayClient& client, const QSqlDatabase& db,
                   const historytables::SentRow& row, InFlight& inFlight,
                   const std::function<bool()>& keepTrying)
{
    try {
        for (;;) {
            try {
                historytables::insertSent(db, row);
                return;
            } catch (const HistoryLocked&) {
                // Each try waits out the connection's busy time-out; the journal holds the
                // message meanwhile, and the next message waits for this one.
                if (!inFlight.journaled() || !keepTrying || !keepTrying()) {
                    throw;
                }
                client.statusText(dmText(Txt::HistoryLockedRetrying));
            }
        }
    } catch (const Error& e) {
        if (!inFlight.journaled()) {
            throw;
        }
        inFlight.keep();
        client.warningBox(dmText(Txt::KeptInJournal) + QLatin1Char(' ') + e.text());
    }
}

}  // namespace

QString sendRequestBody(const QString& number, const QString& sms)
{
    QString text;
    text.reserve(sms.size() + 16);
    for (const QChar c : sms) {
        switch (c.unicode()) {
            case u'&':
                text += QLatin1StringView("&amp;");
                break;
            case u'<':
                text += QLatin1StringView("&lt;");
                break;
            case u'>':
                text += QLatin1StringView("&gt;");
                break;
            default:
                if (allowedInXml(c.unicode())) {
                    text += c;
                }
        }
    }
    return QLatin1StringView(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <outgoing_message>"
               "<dr_request>20</dr_request><text>") +
           text + QLatin1StringView("</text><recipient>") + trimControls(number) +
           QLatin1StringView("</recipient></outgoing_message>");
}

SendOutcome sendsms(const GatewayClient& client, const QSqlDatabase& db, const QString& name,
                    const QString& phone, const QString& sms, SendJournal* journal,
                    const std::function<bool()>& keepTrying)
{
    namespace err = gatewayerror;
    SendOutcome outcome;
    QString number = phone;
    number.remove(QLatin1Char(' '));  // other white space stays and fails the format test

    if (!client.connectivityStep()) {
        outcome.result = err::kSendOffline31 + dmText(Txt::NoConnection);
        return outcome;
    }
    if (!platnecislo(number)) {
        client.errorBox(dmText(Txt::InvalidNumber));
        outcome.result = err::kSendNumberFormat30 + dmText(Txt::InvalidNumber);
        return outcome;
    }
    // Lengths as typed, before trimming.
    if (client.credentials().login.size() < kMinimumCredentialLength) {
        client.warningBox(dmText(Txt::InvalidLogin));
        return outcome;
    }
    if (client.credentials().password.size() < kMinimumCredentialLength) {
        client.warningBox(dmText(Txt::InvalidPassword));
        return outcome;
    }

    const QString body = sendRequestBody(number, sms);
    // On record before the gateway can take it; a journal that cannot be written refuses the
    // send, as does a log that cannot be (both reach the caller before any exchange).
    InFlight inFlight(journal, client, name, number, sms);
    client.log(body);

    GatewayClient::Reply reply;
    bool answered = false;
    try {
        reply = client.exchange(GatewayEndpoint::Send, {}, body.toUtf8());
        answered = true;
        client.log(reply.decoded);
    } catch (const Error& e) {
        // The gateway may have taken a message whose reply never arrived whole, or whose reply
        // arrived but could not be logged.
        const auto* exchange = dynamic_cast<const ExchangeError*>(&e);
        if (answered || (exchange != nullptr && exchange->outcomeUnknown())) {
            inFlight.keep();
        }
        client.errorBox(e.text());
        outcome.result = err::kSendExchange32;
        return outcome;
    }

    switch (classifyReply(reply.decoded)) {
        case ReplyShape::Data:
            try {
                QDomDocument document;
                const QDomElement root = parseReplyRoot(reply.decoded, document);
                if (root.isNull()) {
                    unreadableReply(client, db, inFlight);
                    outcome.result = err::kSendNoRoot33;
                    return outcome;
                }
                const historytables::SentRow row = readAccepted(root, name, number, sms, outcome);
                inFlight.accept(row);
                storeAccepted(client, db, row, inFlight, keepTrying);
                outcome.kind = SendOutcome::Kind::Accepted;
                outcome.messageId = row.messageid;
                outcome.result = dmText(Txt::Sent);
            } catch (const Error& e) {
                inFlight.recordUnknown(db);  // the gateway answered with data: it took it
                client.errorBox(e.text());
                outcome.result = err::kSendData34 + dmText(Txt::NoConnection);
            }
            break;
        case ReplyShape::Status:
            // Not well-formed: the parse error reaches the caller.
            if (const auto status = client.handleStatusReply(reply.text)) {
                outcome.kind = SendOutcome::Kind::Refused;
                outcome.code = status->id;
                outcome.result = status->message;
            } else {
                unreadableReply(client, db, inFlight);
                outcome.result = err::kSendStatusNoRoot35 + dmText(Txt::BadXml);
            }
            break;
        case ReplyShape::Other:
            // Empty, or neither of the gateway's shapes.
            unreadableReply(client, db, inFlight);
            break;
    }
    return outcome;
}

}  // namespace zuvelo
