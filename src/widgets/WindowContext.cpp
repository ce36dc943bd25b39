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
      m_credentials(std::move(credentials))
{}

GatewayClient WindowContext::gateway(bool interactive) const
{
    return GatewayClient(m_gatewayConfig, m_credentials(), interactive ? &notifier() : nullptr,
                         m_clock);
}

QSqlDatabase WindowContext::database() const
{
    return m_history.database();
}

Notifier& WindowContext::notifier() const
{
    return m_dialogs;
}

QString WindowContext::programFolder() const
{
    return zuvelo::programFolder();
}

}  // namespace zuvelo
