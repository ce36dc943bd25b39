#include "gateway/SendRequest.h"

#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "store/HistoryTables.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/Trim.h"

namespace zuvelo {
namespace {

constexpr qsizetype kMinimumCredentialLength = 4;
constexpr int kStatusSent = 1000;

bool allowedInXml(char16_t c)
{
    return c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r';
}

// The accepted message's values, read from a data reply, and its history row. Every failure
// here is failure point 34.
void recordAccepted(const QDomElement& root, const QSqlDatabase& db, const QString& name,
                    const QString& number, const QString& sms, SendOutcome& outcome)
{
    const QDomElement message = root.firstChildElement(QStringLiteral("message"));
    const QString creditText = childText(root, QStringLiteral("credit"));
    const QString priceText = childText(message, QStringLiteral("price"));
    outcome.credit = narodnifloatstring(creditText);
    outcome.price = narodnifloatstring(priceText);
    const QDateTime sent = caszbrany(childText(message, QStringLiteral("send_at")));
    const QString messageid = childText(message, QStringLiteral("id"));
    historytables::insertSent(db, {name, number, sms, sent, messageid, nodevaluetofloat(priceText),
                                   nodevaluetofloat(creditText), kStatusSent});
}

}  // namespace

bool platnecislo(const QString& cislo)
{
    if (cislo.size() < 9) {
        return false;
    }
    for (const QChar c : cislo) {
        if (c != QLatin1Char('+') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            return false;
        }
    }
    return true;
}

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
                    const QString& phone, const QString& sms)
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
    client.log(body);  // a failure here reaches the caller before any exchange

    GatewayClient::Reply reply;
    try {
        reply = client.exchange(GatewayEndpoint::Send, {}, body.toUtf8());
        client.log(reply.decoded);
    } catch (const Error& e) {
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
                    outcome.result = err::kSendNoRoot33;
                    return outcome;
                }
                recordAccepted(root, db, name, number, sms, outcome);
                outcome.result = dmText(Txt::Sent);
            } catch (const Error& e) {
                client.errorBox(e.text());
                outcome.result = err::kSendData34 + dmText(Txt::NoConnection);
            }
            break;
        case ReplyShape::Status:
            // Not well-formed: the parse error reaches the caller.
            if (const auto status = client.handleStatusReply(reply.text)) {
                outcome.result = status->message;
            } else {
                outcome.result = err::kSendStatusNoRoot35 + dmText(Txt::BadXml);
            }
            break;
        case ReplyShape::Other:
            break;
    }
    return outcome;
}

}  // namespace zuvelo
