#include "gateway/IncomingQuery.h"

#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "util/Dm.h"
#include "util/Error.h"

namespace zuvelo {
namespace {

namespace err = gatewayerror;

void failAt(const GatewayClient& client, Tincoming& r, QLatin1StringView literal, const Error& e)
{
    client.errorBox(e.text());
    r.statusmessage = literal + e.text();
}

// The data reply's root. A gateway that escaped a customer's "&" or "<" only once gives a reply
// that decoding turns into no XML; read as received, its parser resolves the references.
QDomElement dataRoot(const GatewayClient::Reply& reply, QDomDocument& document)
{
    try {
        return parseReplyRoot(reply.decoded, document);
    } catch (const Error&) {
        try {
            return parseReplyRoot(reply.text, document);
        } catch (const Error&) {
        }
        throw;  // the decoded reply's own parse error
    }
}

// Reads the first message of a data reply; failure point 23 encloses it.
void readMessage(const GatewayClient& client, bool confirm, const GatewayClient::Reply& reply,
                 Tincoming& r)
{
    QDomDocument document;
    const QDomElement root = dataRoot(reply, document);
    const QDomNode item = root.firstChild();
    if (item.isNull()) {
        r.statusmessage = dmText(Txt::NoNewIncoming);
        return;
    }
    // In this order: a time stamp that fails leaves the fields read before it.
    const QString type = childText(item, QStringLiteral("type"));
    if (type == kAnswerMessageType) {
        r.in_reply_to = childText(item, QStringLiteral("in_reply_to"));
        r.statusmessage = dmText(Txt::AnswerFetched);
    }
    if (type == kIncomingMessageType) {
        r.statusmessage = dmText(Txt::IncomingFetched);
    }
    r.typ = type;
    r.idmessage = childText(item, QStringLiteral("id"));
    r.sms = childText(item, QStringLiteral("text"));
    r.sent_at = caszbrany(childText(item, QStringLiteral("sent_at")));
    r.sender = childText(item, QStringLiteral("sender"));
    r.recipient = childText(item, QStringLiteral("recipient"));
    r.toconfirm = true;
    if (confirm) {
        confirmincoming(client, r);
    }
}

}  // namespace

bool confirmincoming(const GatewayClient& client, Tincoming& r)
{
    try {
        const GatewayClient::Reply reply =
            client.exchange(GatewayEndpoint::ConfirmIncoming, r.idmessage);
        client.log(reply.decoded);
    } catch (const Error& e) {
        failAt(client, r, err::kIncomingConfirm22, e);
        return false;
    }
    r.toconfirm = false;
    return true;
}

Tincoming getincoming(const GatewayClient& client, bool confirm)
{
    Tincoming r;
    if (!client.connectivityStep()) {
        r.statusmessage = err::kOffline0 + dmText(Txt::NoConnection);
        return r;
    }
    GatewayClient::Reply reply;
    try {
        reply = client.exchange(GatewayEndpoint::Incoming);
    } catch (const Error& e) {
        failAt(client, r, err::kIncomingExchange21, e);
        return r;
    }
    client.log(reply.decoded);

    switch (classifyReply(reply.decoded)) {
        case ReplyShape::Data:
            try {
                readMessage(client, confirm, reply, r);
            } catch (const Error& e) {
                failAt(client, r, err::kIncomingData23, e);
            }
            break;
        case ReplyShape::Status:
            // Not well-formed: the parse error reaches the caller.
            if (const auto status = client.handleStatusReply(reply.text)) {
                r.statusid = status->id;
                r.statusmessage = status->message;
            } else {
                r.statusmessage = err::kIncomingNoRoot24;
            }
            break;
        case ReplyShape::Other:
            break;
    }
    return r;
}

}  // namespace zuvelo
