/*
 * Asks the gateway for the account's credit and prices and fills a Tinfo from the reply. The
 * connectivity step and the exchange come first. A failed exchange shows its text in a box and
 * returns credit kExchangeFailed. Otherwise the root of the parsed reply supplies the credit,
 * three prices and the gateway's status id and message.
 */
#include "gateway/CreditQuery.h"

#include "gateway/GatewayClient.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayValues.h"
#include "gateway/GatewayXml.h"
#include "util/Dm.h"
#include "util/Error.h"

namespace zuvelo {
namespace {

// Negative credit markers: -1 for a failed exchange, -2 for a reply without a credit element.
constexpr double kExchangeFailed = -1;
constexpr double kNoCredit = -2;

// A price element's value; a missing element leaves the field at 0.
void readNumber(const QDomElement& root, const QString& name, double& field)
{
    const QDomElement element = root.firstChildElement(name);
    if (!element.isNull()) {
        field = nodevaluetofloat(element.text());
    }
}

}  // namespace

Tinfo getcredit(const GatewayClient& client)
{
    Tinfo info;
    if (!client.connectivityStep()) {
        return info;
    }
    GatewayClient::Reply reply;
    try {
        reply = client.exchange(GatewayEndpoint::Credit);
    } catch (const Error& e) {
        client.errorBox(e.text());
        info.credit = kExchangeFailed;
        info.statusmessage = e.text();
        return info;
    }
    client.log(reply.decoded);

    // The credit reply is read as it came, without HTML decoding.
    QDomDocument document;
    const QDomElement root = parseReplyRoot(reply.text, document);
    // A reply with no root element, such as an empty body, gets the bad-XML text and keeps the
    // credit at its initial value.
    if (root.isNull()) {
        info.statusmessage = dmText(Txt::BadXml);
        return info;
    }
    const QDomElement credit = root.firstChildElement(QStringLiteral("credit"));
    info.credit = credit.isNull() ? kNoCredit : nodevaluetofloat(credit.text());
    readNumber(root, QStringLiteral("price_cz_sms"), info.price);
    readNumber(root, QStringLiteral("price_sk_sms"), info.pricesk);
    readNumber(root, QStringLiteral("price_other_sms"), info.priceother);
    info.statusid = childText(root, QStringLiteral("id"));
    info.statusmessage = childText(root, QStringLiteral("message"));
    return info;
}

}  // namespace zuvelo
