#pragma once

#include "store/DatabaseConnection.h"
#include "store/DatabaseKind.h"
#include "store/OdbcDrivers.h"
#include "store/StandingQuery.h"
#include "util/LoginPrompt.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

class QSqlQueryModel;

namespace zuvelo {

class Notifier;
class SettingsFile;
class SettingsStore;

// What the start-up must do after the history database stage.
enum class OpenOutcome
{
    Opened,       // go on with the start-up
    EndProgram,   // start-up stops, the window is not shown, nothing is written
    CloseWindow,  // close the window the normal way: the shutdown runs and writes the settings
    StopStartup,  // leave the start-up sequence here without ending the program
};

struct OpenRequest
{
    bool acceschb = true;
    bool mssqlchb = false;
    bool showlogin = false;  // "showlogin" on the command line
    // Where a switch to the local file chosen in a start-up question is stored and written at
    // once; both required.
    SettingsStore* settings = nullptr;
    const SettingsFile* settingsFile = nullptr;
    Notifier* notifier = nullptr;        // required
    LoginPrompt* loginPrompt = nullptr;  // none: a login that is needed counts as cancelled
    // The history grids' models; each gets its standing query when given.
    QSqlQueryModel* incomingq = nullptr;
    QSqlQueryModel* outgoingq = nullptr;
    OdbcDriverLister odbcDrivers;  // empty: the driver manager's list
};

struct OpenResult
{
    OpenOutcome outcome = OpenOutcome::EndProgram;
    DatabaseKind kind = DatabaseKind::LocalFile;
    KindOptions options;            // the two options as the choice left them
    QString connectionName;         // the main connection, for QSqlDatabase::database()
    QString effectiveconstr;        // what workers open their own connections with
    QString databaseName;           // for databazevl
    bool hostMenusEnabled = false;  // zadresare and zezakazek
};

// The history database of the program: the choice of kind, the main connection, the schema
// and the standing queries of the two grids. Lives on the UI thread for the whole run; the
// grids' models must outlive it or be emptied first.
class HistoryDatabase final
{
public:
    HistoryDatabase();
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase&) = delete;
    HistoryDatabase& operator=(const HistoryDatabase&) = delete;

    // Start-up: every failure has shown its boxes when this returns.
    OpenResult open(const OpenRequest& request);
    void close();

    bool isOpen() const { return m_connection != nullptr; }
    QSqlDatabase database() const;
    // Null when no model was given or the database is not open.
    StandingQuery* incomingq() const { return m_incomingq.get(); }
    StandingQuery* outgoingq() const { return m_outgoingq.get(); }

    // The cause shown when the login dialog is cancelled.
    static QString loginCancelledText();

private:
    OpenOutcome openHost(const OpenRequest& request, OpenResult& result);
    OpenOutcome openLocal(const OpenRequest& request, OpenResult& result);
    OpenOutcome hostOpenFailed(const OpenRequest& request, const QString& cause);
    bool switchToLocalFile(const OpenRequest& request);
    OpenOutcome updateSchema(const OpenRequest& request, OpenResult& result);

    std::unique_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<StandingQuery> m_incomingq;
    std::unique_ptr<StandingQuery> m_outgoingq;
};

}  // namespace zuvelo
