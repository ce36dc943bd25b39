#include "messaging/Tgetcreditsilent.h"

#include "gateway/CreditQuery.h"
#include "util/HandOver.h"

namespace zuvelo {

Tgetcreditsilent::Tgetcreditsilent(GatewayClient client, QObject* context, Display display)
    : m_client(std::move(client)), m_context(context), m_display(std::move(display))
{}

void Tgetcreditsilent::run()
{
    try {
        credinfo = getcredit(m_client);
    } catch (...) {
        return;  // nothing is shown for a reply that cannot be read
    }
    handOver(m_context.data(), [this] { m_display(credinfo); });
}

}  // namespace zuvelo
