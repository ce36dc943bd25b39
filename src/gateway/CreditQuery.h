#pragma once

#include "gateway/Tinfo.h"

namespace zuvelo {

class GatewayClient;

// Asks for the account's credit and price list. Offline: the record as initialised (zeros).
// A failed exchange: credit -1 and the failure's text. A reply without "credit": -2 with the
// gateway's id and text, unprefixed and without the status code boxes. Throws Error when the
// reply is not well-formed XML, a number in it is no number, or the log cannot be written.
Tinfo getcredit(const GatewayClient& client);

}  // namespace zuvelo
