#pragma once

#include <QString>

namespace zuvelo {

class GatewayClient;

// Asks the gateway for everything it still holds unconfirmed and appends its reply, decoded,
// to the file as one entry without a time stamp. Nothing is parsed, stored or confirmed.
// Throws Error when the exchange fails or the file cannot be written; nothing is written then.
void dumpUnconfirmed(const GatewayClient& client, const QString& fileName);

}  // namespace zuvelo
