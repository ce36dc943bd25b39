#pragma once

#include <QString>

namespace zuvelo {

// The login edits and the options a gateway call needs, copied when the call starts so that a
// worker never reads a widget. Login and password are kept as typed (untrimmed): the send tests
// their length before trimming.
struct GatewayCredentials
{
    QString login;
    QString password;
    bool disableTrayHints = false;  // option "disabletrayhintschb"
};

}  // namespace zuvelo
