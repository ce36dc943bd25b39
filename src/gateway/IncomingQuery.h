#pragma once

#include "gateway/Tincoming.h"

namespace zuvelo {

class GatewayClient;

// Fetches the next waiting incoming message or answer (at most one). With `confirm` set it
// is confirmed at once, whatever its type. Without, `toconfirm` tells the caller to confirm it
// with confirmincoming once storeincoming has returned (stored, already stored, or a type kept
// nowhere) and not when it threw, so that a database failure never loses a customer's message.
// Failures become "error (N): " texts in `statusmessage`. Throws Error when a status reply is not
// well-formed XML, or when the reply cannot be logged.
Tincoming getincoming(const GatewayClient& client, bool confirm);

// Confirms a message fetched without confirmation. Returns false after failure point 22: the
// error box of an interactive call and "error (22): " with the detail in `r.statusmessage`.
bool confirmincoming(const GatewayClient& client, Tincoming& r);

}  // namespace zuvelo
