#pragma once

#include "gateway/GatewayConfig.h"
#include "gateway/GatewayCredentials.h"
#include "util/Clock.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zuvelo {

class ExchangeRunner;
class Notifier;

// The gateway's endpoints, each with its path, query order, headers and reply encoding.
enum class GatewayEndpoint
{
    Send,
    Credit,
    DeliveryReport,
    ConfirmDeliveryReport,
    Incoming,
    ConfirmIncoming,
    Unconfirmed,
};

// What one call of a gateway operation works with: where the gateway is, the credentials and
// options copied at the start of the call, and the mode. With a notifier the call is
// interactive (boxes, status bar, balloon, exchange log; UI thread); without one it is silent
// (nothing shown, nothing logged) and may run on any thread. Each exchange makes its own
// connection, so one client may serve several calls in a row.
class GatewayClient final
{
public:
    struct Reply
    {
        QString text;     // the reply bytes as text
        QString decoded;  // the same with its HTML character references decoded
    };

    // The gateway's answer to a request it did not carry out.
    struct StatusReply
    {
        QString id;       // the status code; empty when the reply has no "id"
        QString message;  // message text 25, a space and the gateway's text; empty without one
    };

    GatewayClient(GatewayConfig config, GatewayCredentials credentials,
                  Notifier* notifier = nullptr, const Clock& clock = Clock::system());

    bool interactive() const { return m_notifier != nullptr; }
    // Where the blocking exchanges run; none: on the calling thread.
    void setRunner(ExchangeRunner* runner) { m_runner = runner; }
    const GatewayConfig& config() const { return m_config; }
    const GatewayCredentials& credentials() const { return m_credentials; }
    const Clock& clock() const { return *m_clock; }

    // The connectivity step: false when offline, after an interactive call's warning box.
    bool connectivityStep() const;

    // One exchange with the endpoint; `id` goes into the query of the endpoints that take one,
    // `body` is the POST body of the send. Throws Error when the exchange fails.
    Reply exchange(GatewayEndpoint endpoint, const QString& id = {},
                   const QByteArray& body = {}) const;

    // Appends to the exchange log in an interactive call; throws Error when it cannot.
    void log(const QString& text) const;

    // Boxes and the status bar of an interactive call; a silent call shows nothing.
    void errorBox(const QString& text) const;
    void warningBox(const QString& text) const;
    void statusText(const QString& text) const;

    // The shared handling of a status reply, parsed from the text as it arrived (not HTML-
    // decoded): the code's box and the gateway's message in the status bar, balloon and a
    // warning box (interactive only). Returns std::nullopt when the reply has no root element.
    // Throws Error when the text is not well-formed XML.
    std::optional<StatusReply> handleStatusReply(const QString& text) const;

    // The URL of an endpoint; holds the password, so it is never shown or logged.
    QByteArray url(GatewayEndpoint endpoint, const QString& id = {}) const;

private:
    GatewayConfig m_config;
    GatewayCredentials m_credentials;
    Notifier* m_notifier;
    const Clock* m_clock;  // dates the exchange log's entries
    ExchangeRunner* m_runner = nullptr;
};

}  // namespace zuvelo
