/*
 * Builds the context's closing-aware notifier and the forwarder that brings job boxes to it. It
 * hands out gateway clients, per-job database openers and interactive jobs that hold the busy
 * count.
 */
#include "app/context/WindowContext.h"

#include "store/DatabaseConnection.h"
#include "store/HistoryDatabase.h"
#include "store/JournalRecovery.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/ProgramFiles.h"
#include "util/ProgramFolder.h"
#include "util/Texts.h"
#include "widgets/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QScopeGuard>

namespace zuvelo {

// Declaration order matters here: m_notifier reads m_closing, and m_forwarded needs m_notifier and
// m_boxHome, which are all built before it.
WindowContext::WindowContext(Dialogs& dialogs, ThreadSlots& threads, HistoryDatabase& history,
                             const Clock& clock, CredentialsSource credentials)
    : m_dialogs(dialogs),
      m_threads(threads),
      m_history(history),
      m_clock(clock),
      m_credentials(std::move(credentials)),
      m_notifier(dialogs, [this] { return m_closing.load(); }),
      m_journal(zuvelo::programFolder() + kSendJournal),
      m_boxHome(std::make_unique<QObject>()),
      m_forwarded(m_notifier, m_boxHome.get())
{}

WindowContext::~WindowContext()
{
    // This body runs before any member is destroyed, so the box home is gone before m_jobs waits
    // for its jobs.
    m_boxHome.reset();
}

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
    // The credentials are read afresh on each call. Only an interactive client gets the forwarding
    // notifier.
    return GatewayClient(m_gatewayConfig, m_credentials(), interactive ? &m_forwarded : nullptr,
                         m_clock);
}

WindowContext::DatabaseOpener WindowContext::jobDatabase() const
{
    // The opener captures copies of the string and flag, so a later setEffectiveconstr leaves
    // openers already handed out unchanged.
    return [constr = m_effectiveconstr, mssql = m_mssql] {
        return DatabaseConnection::forWorker(constr, mssql);
    };
}

void WindowContext::runInteractive(QObject* receiver, std::function<void()> job, JobEnd done)
{
    ++m_busy;
    m_jobs.start(std::move(job), [this, guard = QPointer<QObject>(receiver),
                                  done = std::move(done)](std::exception_ptr thrown) {
        // The guard lowers the count on every path, including a dead receiver or done throwing.
        const auto release = qScopeGuard([this] { --m_busy; });
        if (guard.isNull()) {
            return;
        }
        std::optional<QString> error;
        // A std::exception gives its what() text and anything else gives a fixed text. No
        // exception leaves error empty.
        if (thrown) {
            try {
                std::rethrow_exception(thrown);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            } catch (...) {
                error = QStringLiteral("Unknown error.");
            }
        }
        done(error);
    });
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
