#include "messaging/UnconfirmedDump.h"

#include "gateway/GatewayClient.h"
#include "util/FileRoutines.h"

namespace zuvelo {

void dumpUnconfirmed(const GatewayClient& client, const QString& fileName)
{
    // A status reply (a refused login) is written like any other: the file is for diagnosis.
    const GatewayClient::Reply reply = client.exchange(GatewayEndpoint::Unconfirmed);
    appendline(fileName, reply.decoded);
}

}  // namespace zuvelo
