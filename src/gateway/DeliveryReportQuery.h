#pragma once

#include "gateway/tdelivery.h"

#include <QSqlDatabase>
#include <QString>

namespace zuvelo {

class GatewayClient;

// Asks for the delivery report of the sent message `idmessage`, writes it into its row of
// "outgoing" on `db` (open, owned by the calling thread) and, when `confirm` is set, confirms
// a report of delivery (status below 32). Failures become "error (N): " texts in
// `statusmessage`. Throws Error when a reply that is no data reply (an empty body, say) is not
// well-formed XML, or when the reply cannot be logged.
tdelivery getdeliveryreport(const GatewayClient& client, const QSqlDatabase& db,
                            const QString& idmessage, bool confirm);

}  // namespace zuvelo
