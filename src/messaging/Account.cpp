/*
 * Builds the account from a credit query and updates only its credit from a send's reply.
 */
#include "messaging/Account.h"

#include "gateway/GatewayValues.h"
#include "gateway/Tinfo.h"
#include "util/Error.h"
#include "util/Regional.h"

namespace zuvelo {

Account Account::fromCreditQuery(const Tinfo& info)
{
    Account account;
    account.prices = PriceList{info.price, info.pricesk, info.priceother};
    // The credit is kept both as shown regional text and as a number.
    account.creditText = regionalNumber(info.credit);
    account.credit = info.credit;
    return account;
}

void Account::takeSentCredit(const QString& text)
{
    creditText = text;
    try {
        credit = nodevaluetofloat(text);
    } catch (const Error&) {
        credit.reset();  // a reply without a readable credit: the estimate says so when asked
    }
}

double Account::creditValue() const
{
    // Without a stored number the shown text is parsed again, so an unreadable credit throws here.
    return credit ? *credit : nodevaluetofloat(creditText);
}

}  // namespace zuvelo
