/*
 * Opens the program's history database at start-up. The chosen kind leads either to the local file
 * or to the host's connection file; then the schema is created or checked and the grids' standing
 * queries are opened on the same connection. Every failure is reported through the notifier and
 * turned into an OpenOutcome that tells the start-up how to stop. The main connection and both
 * standing queries are owned here; close() drops the queries before the connection, and open()
 * always begins with close(). After a host failure the user may switch to the local file, which is
 * written to the settings at once and used from the next start.
 */
#include "store/HistoryDatabase.h"

#include "store/ConnectionFile.h"
#include "store/ConnectionString.h"
#include "store/HistoryRoutines.h"
#include "store/HistorySchema.h"
#include "store/LocalFile.h"
#include "store/OleDbString.h"
#include "store/SqlErrorText.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/Notifier.h"
#include "util/ProgramFolder.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlQuery>

namespace zuvelo {
namespace {

const QString kSetupSection = QStringLiteral("setup");

// Prefills the dialog with the database, user and password read from the string; with no prompt it
// gives nullopt, which both callers treat as a cancelled login.
std::optional<Credentials> askLogin(const OpenRequest& request, const QString& constr)
{
    if (request.loginPrompt == nullptr) {
        return std::nullopt;
    }
    const OleDbString parsed = OleDbString::parse(constr);
    return request.loginPrompt->ask(parsed.value({"Initial Catalog", "Database", "Data Source"}),
                                    parsed.value({"User ID", "UID"}),
                                    parsed.value({"Password", "PWD"}));
}

// A failed statement becomes Error, which updateSchema's catch shows and maps to StopStartup.
void execOrThrow(QSqlQuery& query, const QString& statement)
{
    if (!query.exec(statement)) {
        throw Error(sqlErrorText(query.lastError()));
    }
}

}  // namespace

HistoryDatabase::HistoryDatabase() = default;

HistoryDatabase::~HistoryDatabase()
{
    close();
}

void HistoryDatabase::close()
{
    // The standing queries run on the connection, and its destructor removes the connection name,
    // so they must go first.
    m_outgoingq.reset();
    m_incomingq.reset();
    m_connection.reset();
}

QSqlDatabase HistoryDatabase::database() const
{
    return m_connection ? m_connection->database() : QSqlDatabase();
}

QString HistoryDatabase::loginCancelledText()
{
    return dmText(Txt::LoginCancelled);
}

OpenResult HistoryDatabase::open(const OpenRequest& request)
{
    Q_ASSERT(request.notifier != nullptr);
    // Reopening drops any earlier connection and queries first, so a second open never holds two.
    close();
    OpenResult result;
    const KindChoice choice = chooseDatabaseKind({request.acceschb, request.mssqlchb});
    result.kind = choice.kind;
    result.options = choice.options;
    result.outcome = choice.kind == DatabaseKind::HostServer ? openHost(request, result)
                                                             : openLocal(request, result);
    // The schema stage may turn Opened into any other outcome; the name and database name are
    // filled in before that outcome is checked.
    if (result.outcome == OpenOutcome::Opened) {
        result.connectionName = m_connection->name();
        result.outcome = updateSchema(request, result);
        result.databaseName = m_connection->defaultDatabase();
    }
    // Here the connection is released and its name cleared; StopStartup keeps the connection open.
    if (result.outcome == OpenOutcome::EndProgram || result.outcome == OpenOutcome::CloseWindow) {
        close();
        result.connectionName.clear();
    }
    return result;
}

OpenOutcome HistoryDatabase::openHost(const OpenRequest& request, OpenResult& result)
{
    Notifier& notifier = *request.notifier;
    const QString file = hostConnectionFile(programFolder(), defaultsFolder());
    if (file.isEmpty()) {
        // Declining, or accepting with the switch stored, shows the ending notice; a switch that
        // could not be stored shows none. The program ends in every case.
        if (!notifier.question(dmText(Txt::QuestionCaption), dmText(Txt::HostFileMissing)) ||
            switchToLocalFile(request)) {
            notifier.message(dmText(Txt::InformationCaption), dmText(Txt::EndingNow),
                             BoxIcon::Information);
        }
        return OpenOutcome::EndProgram;
    }
    QString constr;
    try {
        // The second argument tells the reader whether the file is the one named kSdlFileName.
        constr = getconnectionstringfromudl(file, file.endsWith(kSdlFileName));
    } catch (const Error& error) {
        return hostOpenFailed(request, error.text());
    }
    constr = repairSqlncliQuotes(constr);
    // A host string naming no catalog ends the program without the local-file offer given to other
    // failures.
    if (!namesCatalog(constr)) {
        notifier.message(dmText(Txt::ErrorCaption), dmText(Txt::HostNamesNoDatabase),
                         BoxIcon::Warning);
        return OpenOutcome::EndProgram;
    }
    // Workers get the string with the entered login folded in, while the main connection gets the
    // plain string plus separate credentials.
    result.effectiveconstr = constr;
    std::optional<Credentials> credentials;
    if (loginNeeded(constr, request.showlogin)) {
        credentials = askLogin(request, constr);
        if (!credentials) {
            return hostOpenFailed(request, loginCancelledText());
        }
        result.effectiveconstr =
            adocon1Login(constr, true, credentials->user, credentials->password);
    }
    try {
        m_connection =
            std::make_unique<DatabaseConnection>(constr, request.odbcDrivers, credentials);
    } catch (const Error& error) {
        return hostOpenFailed(request, error.text());
    }
    return OpenOutcome::Opened;
}

OpenOutcome HistoryDatabase::hostOpenFailed(const OpenRequest& request, const QString& cause)
{
    Notifier& notifier = *request.notifier;
    notifier.message(dmText(Txt::ErrorCaption),
                     dmText(Txt::HostConnectFailed) + QLatin1Char(' ') + cause, BoxIcon::Error);
    // The settings are written only when the user accepts the offer.
    if (notifier.question(dmText(Txt::QuestionCaption), dmText(Txt::OfferLocalDatabase)) &&
        switchToLocalFile(request)) {
        notifier.message(dmText(Txt::InformationCaption), dmText(Txt::EndingNow),
                         BoxIcon::Information);
    }
    return OpenOutcome::EndProgram;
}

bool HistoryDatabase::switchToLocalFile(const OpenRequest& request)
{
    // Without both settings objects nothing can be stored, and false keeps the ending notice from
    // claiming a change.
    if (request.settings == nullptr || request.settingsFile == nullptr) {
        return false;
    }
    // Both keys are set, so chooseDatabaseKind picks the local file next time whatever they held
    // before.
    request.settings->writeBool(kSetupSection, QStringLiteral("acceschb"), true);
    request.settings->writeBool(kSetupSection, QStringLiteral("mssqlchb"), false);
    try {
        request.settingsFile->write(*request.settings);
        return true;
    } catch (const Error& error) {
        // Telling the user the next start will differ would then be untrue.
        request.notifier->message(dmText(Txt::ErrorCaption), error.text(), BoxIcon::Error);
        return false;
    }
}

OpenOutcome HistoryDatabase::openLocal(const OpenRequest& request, OpenResult& result)
{
    Notifier& notifier = *request.notifier;
    const QString path = localFilePath(programFolder());
    // A missing file is created first, since DatabaseConnection refuses to open a file that does
    // not exist.
    if (!QFileInfo::exists(path)) {
        // createlocalfile reports failure as non-empty text, shown after the fixed sentence.
        if (const QString failure = createlocalfile(path); !failure.isEmpty()) {
            notifier.message(dmText(Txt::ErrorCaption),
                             dmText(Txt::DatabaseNotCreated) + QLatin1Char(' ') + failure,
                             BoxIcon::Error);
            return OpenOutcome::EndProgram;
        }
    }
    const QString constr = localConnectionString(path);
    result.effectiveconstr = constr;
    try {
        // The answer reaches only effectiveconstr; the main connection below opens without it.
        // Cancelling is thrown as Error, so it shares the CannotConnect box.
        if (request.showlogin) {
            const std::optional<Credentials> credentials = askLogin(request, constr);
            if (!credentials) {
                throw Error(loginCancelledText());
            }
            result.effectiveconstr =
                adocon1Login(constr, true, credentials->user, credentials->password);
        }
        m_connection = std::make_unique<DatabaseConnection>(constr);
    } catch (const Error& error) {
        notifier.message(dmText(Txt::ErrorCaption),
                         dmText(Txt::CannotConnect) + QLatin1Char(' ') + error.text(),
                         BoxIcon::Error);
        return OpenOutcome::EndProgram;
    }
    return OpenOutcome::Opened;
}

OpenOutcome HistoryDatabase::updateSchema(const OpenRequest& request, OpenResult& result)
{
    Notifier& notifier = *request.notifier;
    const bool local = m_connection->isLocalFile();
    const HistorySchema schema(local ? Dialect::SQLite : Dialect::SqlServer);
    const QSqlDatabase db = m_connection->database();
    QSqlQuery command(db);
    // Creating a table or migrating it fails with the database's own text in an error box.
    const auto failed = [&](OpenOutcome outcome) {
        notifier.message(dmText(Txt::ErrorCaption), sqlErrorText(command.lastError()),
                         BoxIcon::Error);
        return outcome;
    };
    try {
        // Session statements run before any table check; a failure throws and ends in StopStartup.
        for (const QString& statement : schema.sessionStatements()) {
            execOrThrow(command, statement);
        }
        // A missing table is created; a failed creation ends the program.
        if (!TableExists(db, QStringLiteral("incoming")) &&
            !command.exec(schema.createIncoming())) {
            return failed(OpenOutcome::EndProgram);
        }
        if (!TableExists(db, QStringLiteral("outgoing")) &&
            !command.exec(schema.createOutgoing())) {
            return failed(OpenOutcome::EndProgram);
        }
        // The host database always offers the host's recipient sources; they fail when used
        // if its tables are missing.
        result.hostMenusEnabled = !local || TableExists(db, QStringLiteral("opravy"));
        // A failed addition of in_reply_to closes the window normally on the local file, so the
        // settings are written, but ends the program on the host.
        if (!poleexistuje(db, QStringLiteral("in_reply_to"), QStringLiteral("incoming")) &&
            !command.exec(schema.addInReplyTo())) {
            return failed(local ? OpenOutcome::CloseWindow : OpenOutcome::EndProgram);
        }
        // Found now, before a send that the gateway charges for could fail to be stored.
        for (const auto& [table, columns] : HistorySchema::writtenColumns()) {
            // Column names are compared here without regard to case, unlike poleexistuje; a table
            // that cannot be queried throws and lands in StopStartup.
            const QStringList present = columnsOf(db, table);
            for (const QString& column : columns) {
                if (!present.contains(column, Qt::CaseInsensitive)) {
                    notifier.message(dmText(Txt::ErrorCaption),
                                     dmText(Txt::ColumnMissing) + QLatin1Char(' ') + table +
                                         QLatin1Char('.') + column,
                                     BoxIcon::Error);
                    // Only the first missing column is reported.
                    return OpenOutcome::EndProgram;
                }
            }
        }
        for (const QString& statement : schema.indexStatements()) {
            // Indexes only speed things up; a database that refuses one works without it.
            command.exec(statement);
        }
        // Releases the last statement, which on SQLite would otherwise keep the connection on an
        // old snapshot for the standing queries.
        command.finish();
        // Each grid's query is built only when its model was given; both use the main connection
        // and effectiveconstr.
        if (request.incomingq != nullptr) {
            m_incomingq = std::make_unique<StandingQuery>(*request.incomingq,
                                                          HistorySchema::incomingqStatement(),
                                                          *m_connection, result.effectiveconstr);
            m_incomingq->open();
        }
        if (request.outgoingq != nullptr) {
            m_outgoingq = std::make_unique<StandingQuery>(*request.outgoingq,
                                                          HistorySchema::outgoingqStatement(),
                                                          *m_connection, result.effectiveconstr);
            m_outgoingq->open();
        }
    } catch (const Error& error) {
        // What the toolkit's general error report would show.
        notifier.message(QCoreApplication::applicationName(), error.text(), BoxIcon::Error);
        return OpenOutcome::StopStartup;
    }
    return OpenOutcome::Opened;
}

}  // namespace zuvelo
