#pragma once

#include <QString>

namespace zuvelo {

// The account's credit and price list as the credit query read them.
struct Tinfo
{
    double credit = 0;  // -1: the exchange failed; -2: the reply has no "credit"
    double price = 0;   // one message to a Czech number
    double pricesk = 0;
    double priceother = 0;
    QString statusid;
    QString statusmessage;  // the gateway's text as it came, or the failure's text
};

}  // namespace zuvelo
