#pragma once

#include "app/context/ClosingNotifier.h"
#include "gateway/GatewayClient.h"
#include "gateway/GatewayConfig.h"
#include "gateway/GatewayCredentials.h"
#include "store/SendJournal.h"
#include "util/BackgroundJobs.h"
#include "util/ForwardingNotifier.h"

#include <QSqlDatabase>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace zuvelo {

class Clock;
class DatabaseConnection;
class Dialogs;
class HistoryDatabase;
class ThreadSlots;

// What the window's components share: the background flag and the closing state, the gateway,
// the history database, the dialogs, the worker slots, the clock and the program folder. The
// window owns one and hands it to each component it builds.
class WindowContext final
{
public:
    // The gateway login and options as the settings tab holds them at the moment of a call.
    using CredentialsSource = std::function<GatewayCredentials()>;

    WindowContext(Dialogs& dialogs, ThreadSlots& threads, HistoryDatabase& history,
                  const Clock& clock, CredentialsSource credentials);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    // Gates the timers and the credit worker; cleared while a send runs and at shutdown.
    bool backgroundwork() const { return m_backgroundwork; }
    void setBackgroundwork(bool on) { m_backgroundwork = on; }
    // Set once when the window starts closing; nothing new starts afterwards.
    bool closing() const { return m_closing; }
    void setClosing() { m_closing = true; }

    // An interactive client shows boxes (on the UI thread, also when it runs in a job) and
    // writes the exchange log; a silent one, for workers, does neither.
    GatewayClient gateway(bool interactive);
    // The window's blocking work (its exchanges, the update's downloads, a send's history
    // write) runs as jobs; the shutdown waits for them as for a worker.
    BackgroundJobs& jobs() { return m_jobs; }
    bool jobsRunning() const { return m_jobs.running(); }

    // One interactive gateway action at a time: while one runs (its jobs leave the window
    // serving events), the others are ignored. The action holds a Busy for its whole length.
    class Busy final
    {
    public:
        explicit Busy(WindowContext& context) : m_context(context) { ++m_context.m_busy; }
        ~Busy() { --m_context.m_busy; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        WindowContext& m_context;
    };
    // Runs job off the UI thread as the window's interactive action, busy until done has run on
    // the UI thread with the text of what the job threw, if anything. done is dropped when
    // receiver is gone.
    using JobEnd = std::function<void(const std::optional<QString>& error)>;
    void runInteractive(QObject* receiver, std::function<void()> job, JobEnd done);
    bool busy() const { return m_busy > 0; }
    void setGatewayConfig(GatewayConfig config) { m_gatewayConfig = std::move(config); }

    HistoryDatabase& history() const { return m_history; }
    // The main connection, on the UI thread only.
    QSqlDatabase database() const;
    // The connection string a worker opens its own connection with.
    QString effectiveconstr() const { return m_effectiveconstr; }
    void setEffectiveconstr(QString effectiveconstr, bool mssql)
    {
        m_effectiveconstr = std::move(effectiveconstr);
        m_mssql = mssql;
    }
    // Opens a job's own connection to the history, on the job's thread; throws Error.
    using DatabaseOpener = std::function<std::unique_ptr<DatabaseConnection>()>;
    DatabaseOpener jobDatabase() const;

    // Every modal; the components' boxes go through notifier(), which is silent once the
    // window closes.
    Dialogs& dialogs() const { return m_dialogs; }
    // The journal of messages in flight, in the program folder.
    SendJournal& journal() { return m_journal; }
    // Writes what the journal holds into the history; quietly keeps it when the history cannot
    // take it now. Returns the rows written.
    int flushJournal();
    Notifier& notifier() { return m_notifier; }
    // The application's general error report: a box with the error's text and the program's
    // name as its caption, for failures no catalogue text names.
    void generalError(const QString& text);
    // True, after an error box naming it, when a file the user chose is one the program keeps
    // (its history, settings, journal, logs...): none of them may be read or written as a list
    // or an export.
    bool refusedProgramFile(const QString& path);
    ThreadSlots& threads() const { return m_threads; }
    const Clock& clock() const { return m_clock; }
    QString programFolder() const;

private:
    Dialogs& m_dialogs;
    ThreadSlots& m_threads;
    HistoryDatabase& m_history;
    const Clock& m_clock;
    CredentialsSource m_credentials;
    GatewayConfig m_gatewayConfig;
    QString m_effectiveconstr;
    bool m_mssql = false;
    bool m_backgroundwork = false;
    std::atomic<bool> m_closing{false};  // jobs read it too
    int m_busy = 0;
    ClosingNotifier m_notifier;
    SendJournal m_journal;
    // Where the jobs' boxes are shown. It goes first, so that no job waits for a box while the
    // jobs are waited for.
    std::unique_ptr<QObject> m_boxHome;
    ForwardingNotifier m_forwarded;  // what jobs show, through m_notifier
    BackgroundJobs m_jobs;           // last: its jobs end before what they use goes
};

}  // namespace zuvelo
