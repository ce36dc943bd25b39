/*
 * Holds the services one window shares (dialogs, threads, history, clock) and builds gateway
 * clients from them. An interactive client gets the notifier, whose closing test reads m_closing,
 * and runs its exchanges through m_exchange; a non-interactive client gets neither.
 */
#include "widgets/WindowContext.h"

#include "store/HistoryDatabase.h"
#include "util/ProgramFolder.h"
#include "widgets/Dialogs.h"

namespace zuvelo {

WindowContext::WindowContext(Dialogs& dialogs, ThreadSlots& threads, HistoryDatabase& history,
                             const Clock& clock, CredentialsSource credentials)
    : m_dialogs(dialogs),
      m_threads(threads),
      m_history(history),
      m_clock(clock),
      m_credentials(std::move(credentials)),
      m_notifier(dialogs, [this] { return m_closing; })
{}

GatewayClient WindowContext::gateway(bool interactive)
{
    // Credentials are fetched again from m_credentials for every client, so a later login change
    // reaches the next client.
    GatewayClient client(m_gatewayConfig, m_credentials(), interactive ? &m_notifier : nullptr,
                         m_clock);
    if (interactive) {
        client.setRunner(&m_exchange);
    }
    return client;
}

QSqlDatabase WindowContext::database() const
{
    return m_history.database();
}

QString WindowContext::programFolder() const
{
    return zuvelo::programFolder();
}

}  // namespace zuvelo
