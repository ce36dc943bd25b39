#include "messaging/Tgetcreditsilent.h"

#include "gateway/CreditQuery.h"
#include "util/HandOver.h"

namespace zuvelo {

Tgetcreditsilent::Tgetcreditsilent(GatewayClient client, QObject* context, Display display,
                                   Failure failed)
    : m_client(std::move(client)),
      m_context(context),
      m_display(std::move(display)),
      m_failed(std::move(failed))
{}

void Tgetcreditsilent::run()
{
    try {
        credinfo = getcredit(m_client);
    } catch (const std::exception& error) {
        // Nothing is shown for a reply that cannot be read; the log keeps why.
        const QString text = QString::fromUtf8(error.what());
        if (m_failed) {
            handOver(m_context.data(), [this, &text] { m_failed(text); });
        }
        return;
    }
    handOver(m_context.data(), [this] { m_display(credinfo); });
}

}  // namespace zuvelo
