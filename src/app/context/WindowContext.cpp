#include "app/context/WindowContext.h"

#include "store/HistoryDatabase.h"
#include "store/JournalRecovery.h"
#include "util/Dm.h"
#include "util/ExecutableNames.h"
#include "util/ProgramFiles.h"
#include "util/ProgramFolder.h"
#include "util/Texts.h"
#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QDir>

namespace zuvelo {

WindowContext::WindowContext(Dialogs& dialogs, ThreadSlots& threads, HistoryDatabase& history,
                             const Clock& clock, CredentialsSource credentials)
    : m_dialogs(dialogs),
      m_threads(threads),
      m_history(history),
      m_clock(clock),
      m_credentials(std::move(credentials)),
      m_notifier(dialogs, [this] { return m_closing; }),
      m_journal(zuvelo::programFolder() + kSendJournal)
{}

int WindowContext::flushJournal()
{
    if (m_journal.records().empty() || !m_history.isOpen()) {
        return 0;
    }
    try {
        return writeJournalToHistory(m_journal, m_history.database(), dmText(Txt::OutcomeUnknown));
    } catch (const Error&) {
        return 0;  // kept for the next start or the next successful send
    }
}

GatewayClient WindowContext::gateway(bool interactive)
{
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

void WindowContext::generalError(const QString& text)
{
    m_notifier.message(QCoreApplication::applicationName(), text, BoxIcon::Error);
}

bool WindowContext::refusedProgramFile(const QString& path)
{
    if (!isProgramFile(path)) {
        return false;
    }
    m_notifier.message(
        dmText(Txt::ErrorCaption),
        dmText(Txt::ProgramsOwnFile) + QLatin1Char(' ') + QDir::toNativeSeparators(path),
        BoxIcon::Error);
    return true;
}

QString WindowContext::programFolder() const
{
    return zuvelo::programFolder();
}

}  // namespace zuvelo
