/*
 * Builds the gateway's URLs, runs exchanges and routes what a call shows to the user. exchange
 * composes the request from url(), runs httpsExchange either directly or through the runner, and
 * returns the reply both as text and as HTML-decoded text. The query functions then log the reply,
 * parse it and use the box and status helpers, all of which do nothing without a notifier.
 * handleStatusReply is the shared parse of a status reply, and it also drives the boxes, status
 * bar and balloon.
 */
#include "gateway/GatewayClient.h"

#include "gateway/ExchangeLog.h"
#include "gateway/ExchangeRunner.h"
#include "gateway/GatewayErrors.h"
#include "gateway/GatewayText.h"
#include "gateway/GatewayXml.h"
#include "gateway/HttpsExchange.h"
#include "util/Addresses.h"
#include "util/Dm.h"
#include "util/NetState.h"
#include "util/Notifier.h"
#include "util/TextCodec.h"
#include "util/Trim.h"

#include <QCoreApplication>
#include <QUrl>

#include <array>

namespace zuvelo {
namespace {

// Status codes that raise a box of their own, and its message text.
struct CodeBox
{
    QLatin1StringView code;
    Txt text;
};
// Codes are compared by exact equality, so "400;1" raises only its own box and not the one for
// "400"; every entry is checked, with no early exit.
constexpr std::array<CodeBox, 7> kCodeBoxes = {{
    {QLatin1StringView("400;1"), Txt::WrongNumber},
    {QLatin1StringView("400;2"), Txt::TextMissing},
    {QLatin1StringView("400"), Txt::UnknownAction},
    {QLatin1StringView("401"), Txt::LoginRefused},
    {QLatin1StringView("401;1"), Txt::AccountBlocked},
    {QLatin1StringView("402"), Txt::NoCredit},
    {QLatin1StringView("503"), Txt::GatewayError},
}};

QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

bool confirmation(GatewayEndpoint endpoint)
{
    // Confirmations are sent without the XML headers; exchange sets xmlHeaders from this.
    return endpoint == GatewayEndpoint::ConfirmDeliveryReport ||
           endpoint == GatewayEndpoint::ConfirmIncoming;
}

}  // namespace

GatewayClient::GatewayClient(GatewayConfig config, GatewayCredentials credentials,
                             Notifier* notifier, const Clock& clock)
    : m_config(std::move(config)),
      m_credentials(std::move(credentials)),
      m_notifier(notifier),
      m_clock(&clock)
{}

bool GatewayClient::connectivityStep() const
{
    if (isonline()) {
        return true;
    }
    // warningBox shows nothing in a silent call, so the caller just gets false.
    warningBox(dmText(Txt::NoConnection));
    return false;
}

QByteArray GatewayClient::url(GatewayEndpoint endpoint, const QString& id) const
{
    // Control characters are trimmed and the rest is percent-encoded, so a password containing "&"
    // or "=" arrives as "%26" or "%3D" and cannot split the query.
    const QByteArray login = encoded(trimControls(m_credentials.login));
    const QByteArray password = encoded(trimControls(m_credentials.password));
    const QByteArray credentials = "login=" + login + "&password=" + password;
    QByteArray target;
    switch (endpoint) {
        case GatewayEndpoint::Send:
            // Only the send carries the affiliate number, and it is the one endpoint sent as POST.
            target = "/apixml30/receiver?" + credentials +
                     "&affiliate=" + QByteArray::number(kAffiliateNumber);
            break;
        case GatewayEndpoint::Credit:
            target = "/apixml30/info/credit?" + credentials;
            break;
        case GatewayEndpoint::DeliveryReport:
            target =
                "/apixml30/sender?" + credentials + "&act=get_delivery_report&id=" + encoded(id);
            break;
        case GatewayEndpoint::ConfirmDeliveryReport:
            // The confirm endpoints place type and id before the credentials; the other endpoints
            // put the credentials first.
            target = "/apixml30/confirm?type=delivery_report&id=" + encoded(id) + "&" + credentials;
            break;
        case GatewayEndpoint::Incoming:
            target = "/apixml30/sender?" + credentials + "&query_incoming=1";
            break;
        case GatewayEndpoint::ConfirmIncoming:
            target =
                "/apixml30/confirm?type=incoming_message&id=" + encoded(id) + "&" + credentials;
            break;
        case GatewayEndpoint::Unconfirmed:
            target = "/apixml30/sender?" + credentials +
                     "&query_incoming=1&query_outgoing=1&query_delivery_report=1";
            break;
    }
    return m_config.baseUrl.toUtf8() + target;
}

GatewayClient::Reply GatewayClient::exchange(GatewayEndpoint endpoint, const QString& id,
                                             const QByteArray& body) const
{
    HttpsRequest request;
    request.url = url(endpoint, id);
    request.post = endpoint == GatewayEndpoint::Send;
    request.body = body;
    request.xmlHeaders = !confirmation(endpoint);
    // The runner's job captures copies of the config and the request, so the worker thread reads
    // nothing of the client; the runner returns the bytes or rethrows what httpsExchange threw.
    const QByteArray bytes =
        m_runner != nullptr
            ? m_runner->run([config = m_config, request] { return httpsExchange(config, request); })
            : httpsExchange(m_config, request);
    Reply reply;
    // Replies are UTF-8, the delivery report and the dump in the ANSI code page. Bytes that are
    // no valid UTF-8 are read in the ANSI code page whatever the endpoint, so a customer's
    // letters are never replaced by question marks.
    reply.text = decodeText(bytes);
    reply.decoded = decodeHtmlReferences(reply.text);
    return reply;
}

void GatewayClient::log(const QString& text) const
{
    // Silent calls never touch the log file.
    if (interactive()) {
        appendExchangeLog(m_clock->now(), text);
    }
}

void GatewayClient::errorBox(const QString& text) const
{
    if (m_notifier != nullptr) {
        m_notifier->message(dmText(Txt::ErrorCaption), text, BoxIcon::Error);
    }
}

void GatewayClient::statusText(const QString& text) const
{
    if (m_notifier != nullptr) {
        m_notifier->statusText(0, text);
    }
}

void GatewayClient::warningBox(const QString& text) const
{
    if (m_notifier != nullptr) {
        m_notifier->message(dmText(Txt::WarningCaption), text, BoxIcon::Warning);
    }
}

std::optional<GatewayClient::StatusReply> GatewayClient::handleStatusReply(
    const QString& text) const
{
    QDomDocument document;
    const QDomElement root = parseReplyRoot(text, document);
    if (root.isNull()) {
        return std::nullopt;
    }
    StatusReply status;
    // The id stays empty when the element is absent; a present id is matched against every box
    // code.
    if (const QDomElement id = root.firstChildElement(QStringLiteral("id")); !id.isNull()) {
        status.id = id.text();
        for (const CodeBox& box : kCodeBoxes) {
            if (status.id == box.code) {
                warningBox(dmText(box.text));
            }
        }
    }
    if (const QDomElement message = root.firstChildElement(QStringLiteral("message"));
        !message.isNull()) {
        // The message is built even in a silent call, so the caller always gets the text; only
        // showing it depends on the notifier.
        status.message = dmText(Txt::GatewayMessage) + QLatin1Char(' ') + message.text();
        if (m_notifier != nullptr) {
            m_notifier->statusText(0, status.message);
            // The tray option suppresses only the balloon; the status bar and the warning box
            // still show the message.
            if (!m_credentials.disableTrayHints) {
                m_notifier->balloon(QCoreApplication::applicationName(), status.message);
            }
            warningBox(status.message);
        }
    }
    return status;
}

}  // namespace zuvelo
