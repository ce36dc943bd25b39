#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QIODevice;

namespace zuvelo {

struct GatewayConfig;

// One HTTPS request: GET, or POST when `post` is set.
struct HttpsRequest
{
    QByteArray url;  // complete, credentials percent-encoded; never shown or logged
    bool post = false;
    QByteArray body;          // the POST body, sent as it is
    bool xmlHeaders = false;  // Accept "*/*" and Content-Type "text/xml"
    // A download: the body goes to this device instead of the result, only a 200 reply is
    // taken, and only a body known to be whole counts: as long as its announced length, or
    // chunked and properly ended. A body that only the closed connection ends is a failure.
    QIODevice* target = nullptr;
    // Bytes expected (0 while unknown) and received so far; called on the exchange's thread.
    std::function<void(qint64 total, qint64 received)> progress;
};

// Performs the request on a handle of its own, following redirects, verifying the server's
// certificate against the system store and the config's cafile, within the config's time-outs
// and reply cap. Returns the whole reply body (empty for a download). Throws Error with a text fit
// for the user when the exchange fails: no connection, a certificate that does not verify, a
// time-out, a broken or oversized reply, or an HTTP error status.
QByteArray httpsExchange(const GatewayConfig& config, const HttpsRequest& request);

}  // namespace zuvelo
