#include "messaging/Tgetcreditsilent.h"

#include "gateway/CreditQuery.h"

#include <QMetaObject>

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
    QObject* context = m_context.data();
    if (context == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        context,
        [this] {
            try {
                m_display(credinfo);
            } catch (...) {
                // the display step fails silently too
            }
        },
        Qt::BlockingQueuedConnection);
}

}  // namespace zuvelo
