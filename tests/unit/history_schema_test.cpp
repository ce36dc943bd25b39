/*
 * Drives the local SQLite history file through start-up and checks what start-up leaves behind:
 * the created or migrated `outgoing` and `incoming` tables, their indexes and WAL mode, the
 * outcome and single error box of each failure, the lookup routines, the waiting-report query and
 * the result grids. The `LocalHistory` fixture owns a temporary folder, the settings, a scripted
 * notifier and one `HistoryDatabase`. `run()` prepares the file with raw SQL over a separate
 * connection before `start()`, which opens the history through an `OpenRequest`. `columns()` and
 * `schemaText()` read back through the history's own connection, so they need a successful
 * `start()` first.
 */
#include "common/ScriptedNotifier.h"
#include "common/TestFolder.h"
#include "store/DatabaseConnection.h"
#include "store/HistoryDatabase.h"
#include "store/HistoryRoutines.h"
#include "store/HistorySchema.h"
#include "store/HistoryTables.h"
#include "store/LocalFile.h"
#include "store/OdbcDrivers.h"
#include "store/SqlStatement.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTimeZone>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zuvelo;
using zuvelo::test::ScriptedNotifier;
using zuvelo::test::TestFolder;

namespace {

// A program folder whose local history file the test prepares before the start.
class LocalHistory : public testing::Test
{
protected:
    // The history file lives inside the test folder, at the place `localFilePath` derives from it,
    // so each test gets a fresh file.
    QString path() const { return localFilePath(m_folder.path()); }

    // Raw statements on the file, before or beside the program's own connection.
    void run(const QStringList& statements)
    {
        // A missing file is created first, so tests can shape tables before the program has ever
        // opened the file.
        if (!QFileInfo::exists(path())) {
            // `createlocalfile` reports success as an empty message, which is why the result is
            // compared with an empty `QString`.
            ASSERT_EQ(createlocalfile(path()), QString());
        }
        // This connection is separate from `m_history`, so statements here act like another
        // program writing beside it.
        const DatabaseConnection connection(localConnectionString(path()));
        QSqlQuery query(connection.database());
        for (const QString& statement : statements) {
            // A fatal assertion inside this helper returns only from `run()`, not from the test;
            // the statement and SQLite's text are printed to show which preparation failed.
            ASSERT_TRUE(query.exec(statement))
                << statement.toStdString() << ": " << query.lastError().text().toStdString();
        }
    }

    // Both grid models are optional; passing them makes start-up also fill the grids, which the
    // grid and failure tests need.
    OpenResult start(QSqlQueryModel* incomingq = nullptr, QSqlQueryModel* outgoingq = nullptr)
    {
        // The request points at fixture members, so settings, settings file and notifier outlive
        // every `open` call and collect what several starts leave.
        OpenRequest request;
        request.settings = &m_settings;
        request.settingsFile = &m_settingsFile;
        request.notifier = &m_notifier;
        request.incomingq = incomingq;
        request.outgoingq = outgoingq;
        // `open` may be called again on the same `HistoryDatabase`; the idempotence tests rely on
        // this.
        return m_history.open(request);
    }

    // name type default for every column
    QStringList columns(const QString& table) const
    {
        // Uses the program's own connection, so the result shows the schema as start-up left it.
        QSqlQuery query(m_history.database());
        EXPECT_TRUE(query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
        QStringList result;
        while (query.next()) {
            result.append(query.value(1).toString() + ' ' + query.value(2).toString() + ' ' +
                          query.value(4).toString());
        }
        return result;
    }

    QStringList schemaText() const
    {
        QSqlQuery query(m_history.database());
        // Ordering by name makes two snapshots comparable line by line, so any added, dropped or
        // rewritten table or index shows up as a difference.
        EXPECT_TRUE(query.exec("select type, name, sql from sqlite_master order by name"));
        QStringList result;
        while (query.next()) {
            result.append(query.value(0).toString() + ' ' + query.value(1).toString() + ' ' +
                          query.value(2).toString());
        }
        return result;
    }

    Dm m_dm{QString()};
    TestFolder m_folder;
    ScriptedNotifier m_notifier;
    SettingsStore m_settings;
    // `m_settingsFile` is initialised from `m_folder.path()`, and members are built in declaration
    // order, so `m_folder` must stay declared above it.
    SettingsFile m_settingsFile{m_folder.path()};
    HistoryDatabase m_history;
};

}  // namespace

// Starts on a file that does not exist yet, so the whole schema comes from the program.
TEST_F(LocalHistory, NewFileGetsBothTablesWithTheirTypesAndASecondStartChangesNothing)
{
    const OpenResult result = start();
    ASSERT_EQ(result.outcome, OpenOutcome::Opened);
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
    // The connection string is built from the file path with the SQLite provider and a trailing
    // semicolon; the database name is that same path.
    EXPECT_EQ(result.effectiveconstr, "Provider=SQLite;Data Source=" + path() + ";");
    EXPECT_EQ(result.databaseName, path());
    // No `OPRAVY` table exists in a fresh file, so the host menus stay off (compare
    // `TableExistsAndHostMenusFollowOpravy` below).
    EXPECT_FALSE(result.hostMenusEnabled);
    // Types are kept as written in the create statements, mixed case included. Only `status` has a
    // default, 1000, which is what a row inserted without a status receives.
    EXPECT_EQ(columns("outgoing"),
              QStringList({"id INTEGER ", "name varchar(50) ", "phone varchar(20) ", "sms TEXT ",
                           "sent DATETIME ", "messageid varchar(50) ", "price decimal(10,2) ",
                           "credit decimal(10,2) ", "delivered DATETIME ",
                           "description varchar(255) ", "answer TEXT ", "status INTEGER 1000"}));
    EXPECT_EQ(columns("incoming"),
              QStringList({"id INTEGER ", "messageid varchar(50) ", "sender varchar(20) ",
                           "recipient varchar(20) ", "sms TEXT ", "sent_at datetime ",
                           "typ varchar(50) ", "in_reply_to varchar(50) "}));
    QSqlQuery query(m_history.database());
    ASSERT_TRUE(query.exec("PRAGMA journal_mode") && query.next());
    EXPECT_EQ(query.value(0).toString(), "wal");
    const QStringList first = schemaText();
    for (const char* index :
         {"ix_outgoing_messageid", "ix_outgoing_status_sent", "ix_outgoing_sent",
          "ix_outgoing_waiting", "ix_incoming_messageid", "ix_incoming_sent_at"}) {
        // `filter` matches substrings, so each name must occur in exactly one `sqlite_master` row;
        // a duplicate or a missing index fails.
        EXPECT_TRUE(first.filter(QLatin1String(index)).size() == 1) << index;
    }
    // The delivery worker's selection, bound as the worker binds it, reads the waiting rows only
    // and never the table.
    ASSERT_TRUE(
        query.prepare("explain query plan select * from outgoing where "
                      "status>:pstatus and sent>:psent"));
    // 31 is bound as the status limit, and the date is bound as text, the same way the worker
    // binds them.
    query.bindValue(":pstatus", 31);
    query.bindValue(":psent", "2026-01-01 00:00:00");
    ASSERT_TRUE(query.exec() && query.next());
    // In `EXPLAIN QUERY PLAN` output, column 3 is the detail text; a covering index means SQLite
    // answers from the index without reading the table rows.
    EXPECT_TRUE(query.value(3).toString().contains("USING COVERING INDEX ix_outgoing_waiting "))
        << query.value(3).toString().toStdString();
    // Ends the explain statement so it does not stay active across the second start.
    query.finish();

    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    // A second start on the finished schema must leave every table and index text unchanged and
    // show no message.
    EXPECT_EQ(schemaText(), first);
    EXPECT_TRUE(m_notifier.boxes.isEmpty());
}

TEST_F(LocalHistory, OldIncomingTableGetsInReplyToOnceAndKeepsItsRows)
{
    // The old table has every column except `in_reply_to`, plus one row that must survive the
    // migration.
    run(
        {"create table incoming (id integer primary key autoincrement,messageid varchar(50),"
         "sender varchar(20),recipient varchar(20),sms text,sent_at datetime,typ varchar(50))",
         "insert into incoming(messageid, sms) values('m1', 'ahoj')"});
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    // The added column is appended last, with no default.
    EXPECT_EQ(columns("incoming").last(), "in_reply_to varchar(50) ");
    QSqlQuery query(m_history.database());
    ASSERT_TRUE(query.exec("select sms, in_reply_to from incoming") && query.next());
    EXPECT_EQ(query.value(0).toString(), "ahoj");
    // The existing row gets NULL in the new column.
    EXPECT_TRUE(query.value(1).isNull());
    query.finish();
    // A second start sees the column already present and does not try to add it again.
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    EXPECT_EQ(columns("incoming").filter("in_reply_to").size(), 1);
}

TEST_F(LocalHistory, FailuresEndWithTheirOutcome)
{
    struct Row
    {
        const char* name;
        QStringList prepared;
        OpenOutcome outcome;
        const char* caption;  // empty: the message text 0 caption
        const char* mentions;
    };
    // Each row builds a file from nothing, starts the program, and names the outcome, the caption
    // (empty means the standard error caption) and a piece of text the single error box must
    // contain.
    const Row rows[] = {
        // Column names compare with case; the database refuses the duplicate.
        {"MigrationOfOtherCase",
         {"create table incoming (id integer primary key,messageid varchar(50),sent_at datetime,"
          "IN_REPLY_TO varchar(50))"},
         OpenOutcome::CloseWindow,
         "",
         "duplicate column"},
        {"CreatingATableFails",
         {"create table t(x)", "create view incoming as select x from t"},
         OpenOutcome::EndProgram,
         "",
         "incoming"},
        // A table that lacks a column the program writes refuses the start, before anything
        // could be sent and then not stored.
        {"IncomingLacksAWrittenColumn",
         {"create table incoming (id integer primary key,messageid varchar(50),in_reply_to text)"},
         OpenOutcome::EndProgram,
         "",
         "incoming.sender"},
        {"OutgoingLacksMessageid",
         {"create table outgoing (id integer primary key,name,phone,sms,sent datetime,price,"
          "credit,delivered datetime,description,answer,status)"},
         OpenOutcome::EndProgram,
         "",
         "outgoing.messageid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_notifier.boxes.clear();
        // The file and its WAL side files (`-wal`, `-shm`) are removed so no row inherits the
        // schema or log of the one before.
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
        run(row.prepared);
        QSqlQueryModel incoming;
        QSqlQueryModel outgoing;
        // Grid models are passed so that failing start-ups also run the grid setup path.
        const OpenResult result = start(&incoming, &outgoing);
        EXPECT_EQ(result.outcome, row.outcome);
        ASSERT_EQ(m_notifier.boxes.size(), 1);
        // An empty caption string selects `dmText(Txt::ErrorCaption)`; otherwise the row's literal
        // caption is expected.
        const QString caption =
            *row.caption ? QString::fromLatin1(row.caption) : dmText(Txt::ErrorCaption);
        EXPECT_EQ(m_notifier.boxes[0].caption, caption);
        EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Error);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(QLatin1String(row.mentions)))
            << m_notifier.boxes[0].text.toStdString();
        // The history stays open only for `StopStartup`. None of these rows uses it, so each
        // expects the history closed.
        EXPECT_EQ(m_history.isOpen(), row.outcome == OpenOutcome::StopStartup);
        // Closing before the next row lets the file be removed and rebuilt.
        m_history.close();
    }
}

// The `Outgoing` table carries the program's twelve columns in other letter cases plus `extra`,
// and an upper-case `OPRAVY` table is present.
TEST_F(LocalHistory, TableNamesCompareWithoutCaseAndHostMenusFollowOpravy)
{
    // Column names too compare without case when start-up looks for the ones it writes.
    run(
        {"create table Outgoing(id integer primary key, NAME, phone, sms, sent datetime, "
         "MessageId, price, credit, delivered, description, answer, status, extra)",
         "create table OPRAVY(x)"});
    const OpenResult result = start();
    ASSERT_EQ(result.outcome, OpenOutcome::Opened);
    // The `OPRAVY` table is found despite its case, and that alone turns the host menus on.
    EXPECT_TRUE(result.hostMenusEnabled);
    // Present already, so not created again with the program's own column set.
    EXPECT_EQ(columns("outgoing").size(), 13);
    const QSqlDatabase db = m_history.database();
    // `TableExists` matches table names regardless of case.
    EXPECT_TRUE(TableExists(db, "OUTGOING"));
    // It reports false for the `sqlite_sequence` name and for a table that is not there.
    EXPECT_FALSE(TableExists(db, "sqlite_sequence"));
    EXPECT_FALSE(TableExists(db, "zakaznici"));
    // `poleexistuje` takes the column first and the table second; a column name in another case is
    // not found.
    EXPECT_TRUE(poleexistuje(db, "sent", "outgoing"));
    EXPECT_FALSE(poleexistuje(db, "SENT", "outgoing"));
    // For a missing table, `poleexistuje` throws `Error` rather than returning false.
    EXPECT_THROW(poleexistuje(db, "x", "missing"), Error);
}

TEST_F(LocalHistory, TextStaysTextAndDatesCompareAsTheyWereBound)
{
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    const QSqlDatabase db = m_history.database();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime since = now.addDays(-30);
    struct Row
    {
        const char* messageid;
        QDateTime sent;
        int status;  // 0: leave to the default
    };
    // With `since` 30 days back, the waiting selection needs a status above 31 and `sent` strictly
    // after `since`. Row by row: 00123 (default 1000, 1 day ago) passes; 123 (31 days ago) is too
    // old; m3 (64) passes because its UTC instant is recent; m4 (5) is final; m5 is 30 days and 1
    // hour back, so it is too old even though it was bound in a +9 zone; m6 equals `since`, so it
    // is not after it; m7 is `since` plus 1 ms with status 32, so it passes; m8 (31) is final.
    const Row rows[] = {
        {"00123", now.addDays(-1), 0},
        {"123", now.addDays(-31), 0},         // too old
        {"m3", now.addDays(-2).toUTC(), 64},  // bound from UTC, still recent
        {"m4", now.addDays(-3), 5},           // delivered
        // Just too old, in a zone far east: as text of its own zone it would pass.
        {"m5", now.addDays(-30).addSecs(-3600).toTimeZone(QTimeZone(3600 * 9)), 33},
        {"m6", since, 40},              // not after the limit
        {"m7", since.addMSecs(1), 32},  // just after it, first code still waiting
        {"m8", now, 31},                // last code that is final
    };
    QSqlQuery insert(db);
    for (const Row& row : rows) {
        // Rows with status 0 leave the column out of the insert, so the table default applies.
        ASSERT_TRUE(insert.prepare(row.status == 0
                                       ? "insert into outgoing(name, phone, sms, sent, messageid) "
                                         "values(:pname, :pphone, :psms, :psent, :pmessageid)"
                                       : "insert into outgoing(name, phone, sms, sent, messageid, "
                                         "status) values(:pname, :pphone, :psms, :psent, "
                                         ":pmessageid, :pstatus)"));
        insert.bindValue(":pname", "Novák");
        insert.bindValue(":pphone", "+420777123456");
        insert.bindValue(":psms", "00123");
        // `sqlDateTime` prepares every date for binding, so values from other time zones compare
        // by instant, as rows m3 and m5 check.
        insert.bindValue(":psent", sqlDateTime(row.sent));
        insert.bindValue(":pmessageid", QString::fromLatin1(row.messageid));
        if (row.status != 0) {
            insert.bindValue(":pstatus", row.status);
        }
        ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    QSqlQuery select(db);
    ASSERT_TRUE(
        select.exec("select phone, sms, status, sent from outgoing where messageid='00123'"));
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toString(), "+420777123456");
    EXPECT_EQ(select.value(1).toString(), "00123");
    // The row inserted without a status reads back the default, 1000.
    EXPECT_EQ(select.value(2).toInt(), 1000);
    // The date round-trips to the same second, so storing and reading agree on the zone.
    EXPECT_EQ(select.value(3).toDateTime().toSecsSinceEpoch(), now.addDays(-1).toSecsSinceEpoch());

    // The delivery worker's selection, read straight from SQLite.
    QStringList selected;
    // The result is sorted before comparing, since the selection's row order is not relied on.
    for (const historytables::WaitingReport& row : historytables::waitingReports(db, since)) {
        selected.append(row.messageid + ' ' + row.name + ' ' + row.phone);
    }
    selected.sort();
    EXPECT_EQ(selected, QStringList({"00123 Novák +420777123456", "m3 Novák +420777123456",
                                     "m7 Novák +420777123456"}));

    // The message id "00123" stayed text: it matches only itself, and "123" matches only the row
    // stored as "123".
    EXPECT_EQ(smsexistuje(db, "00123", "outgoing"), 1);
    EXPECT_EQ(smsexistuje(db, "123", "OUTGOING"), 1);
    EXPECT_EQ(smsexistuje(db, "0123", "outgoing"), 0);
    // A missing table returns -1, as does a table argument that breaks the SQL; the table name
    // accepts another case.
    EXPECT_EQ(smsexistuje(db, "00123", "missing"), -1);
    EXPECT_EQ(smsexistuje(db, "x", "outgoing where 1=("), -1);
}

TEST_F(LocalHistory, EarlierNarrowWaitingIndexMakesWayForTheCoveringOne)
{
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    // Adds an index as an older start-up made it, on `sent` only and partial on the status.
    run({"create index ix_outgoing_waiting_sent on outgoing(sent) where status > 31"});
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    const QStringList schema = schemaText();
    EXPECT_TRUE(schema.filter("ix_outgoing_waiting_sent").isEmpty());
    // The trailing space keeps the `_sent` name from matching, so this counts only the covering
    // index.
    EXPECT_EQ(schema.filter("ix_outgoing_waiting ").size(), 1);
}

TEST_F(LocalHistory, WaitingRowsOfAMissingTableAreAnErrorWithSqlitesText)
{
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    // The drop goes through the history's own connection, so the next query meets the missing
    // table.
    QSqlQuery(m_history.database()).exec("drop table outgoing");
    try {
        historytables::waitingReports(m_history.database(), QDateTime::currentDateTime());
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The `Error` carries SQLite's own message unchanged.
        EXPECT_EQ(error.text(), "no such table: outgoing");
    }
}

// A host database goes through the Qt driver; the SQLite ODBC driver stands in for one.
TEST_F(LocalHistory, WaitingRowsReadAlikeThroughTheOdbcDriver)
{
    // Runs only where Qt's ODBC driver and a SQLite3 ODBC driver are both installed; otherwise it
    // is skipped.
    if (!QSqlDatabase::isDriverAvailable("QODBC") || !installedOdbcDrivers().contains("SQLite3")) {
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    }
    ASSERT_EQ(start().outcome, OpenOutcome::Opened);
    const QDateTime now = QDateTime::currentDateTime();
    // Stored as the program binds a date-time; the rows lie days apart, since the ODBC driver
    // binds the limit as text of another form.
    const auto daysAgo = [&](int days) {
        // Local ISO text with milliseconds, the form the program stores.
        return now.addDays(-days).toLocalTime().toString(Qt::ISODateWithMs);
    };
    // Against a limit of 30 days back: a1 (1000, 2 days) and a2 (64, 3 days) wait; a3 has status
    // 31, so it is final; a4 is 40 days back, so it is too old.
    run({QStringLiteral("insert into outgoing(name, phone, sent, messageid, status) values "
                        "('Nováková', '+420601', '%1', 'a1', 1000), "
                        "(NULL, '+420602', '%2', 'a2', 64), "
                        "('Dvořák', '+420603', '%3', 'a3', 31), "
                        "('Horák', '+420604', '%4', 'a4', 1000)")
             .arg(daysAgo(2), daysAgo(3), daysAgo(4), daysAgo(40))});
    const auto read = [&](const QSqlDatabase& db) {
        QStringList rows;
        for (const historytables::WaitingReport& row :
             historytables::waitingReports(db, now.addDays(-30))) {
            rows.append(row.messageid + ' ' + row.name + ' ' + row.phone);
        }
        rows.sort();
        return rows;
    };
    // a2 has a NULL name, which reads back as empty, hence the two spaces.
    const QStringList expected = {"a1 Nováková +420601", "a2  +420602"};
    EXPECT_EQ(read(m_history.database()), expected);
    {
        // The named connection lives inside this block, so its handle is gone before
        // `removeDatabase` drops the registration.
        QSqlDatabase odbc = QSqlDatabase::addDatabase("QODBC", "odbc-reader");
        odbc.setDatabaseName("Driver=SQLite3;Database=" + path());
        ASSERT_TRUE(odbc.open()) << odbc.lastError().text().toStdString();
        EXPECT_EQ(read(odbc), expected);
        odbc.close();
    }
    QSqlDatabase::removeDatabase("odbc-reader");
}

TEST_F(LocalHistory, GridsListNewestFirstAndReopenKeepsTheRowItCan)
{
    // 300 rows, one minute apart, with ISO text dates; the table already matches the program's, so
    // start-up keeps it. m300 is the newest.
    run(
        {"create table outgoing (id integer primary key autoincrement,name varchar(50),"
         "phone varchar(20),sms text,sent DATETIME,messageid varchar(50),price decimal(10,2),"
         "credit decimal(10,2),delivered DATETIME,description varchar(255),answer text,"
         "status integer default 1000)",
         "with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
         "insert into outgoing(messageid, sent) select 'm'||i, "
         "strftime('%Y-%m-%dT%H:%M:%S.000', '2025-01-01', '+'||i||' minutes') from n"});
    QSqlQueryModel incoming;
    QSqlQueryModel outgoing;
    const OpenResult result = start(&incoming, &outgoing);
    ASSERT_EQ(result.outcome, OpenOutcome::Opened);
    ASSERT_NE(m_history.outgoingq(), nullptr);
    // Row 0 of the outgoing grid is m300, so the grid sorts by `sent` descending.
    EXPECT_EQ(outgoing.data(outgoing.index(0, outgoing.record().indexOf("messageid"))).toString(),
              "m300");
    EXPECT_EQ(incoming.rowCount(), 0);
    // A row past the first fetched batch is fetched again.
    EXPECT_EQ(m_history.outgoingq()->reopenkeepposition(280), 280);
    EXPECT_EQ(m_history.outgoingq()->reopenkeepposition(-1), -1);

    // A worker writes through its own connection while the grids still hold unfinished
    // statements; the main connection and the reopened grid must both see it.
    {
        // The worker connection is built from the same connection string and closes at the end of
        // the block, before the reads below.
        const auto worker = DatabaseConnection::forWorker(result.effectiveconstr, false);
        QSqlQuery write(worker->database());
        // Deleting every row with `id` above 3 leaves 3 outgoing rows while the grids may still
        // hold unfinished statements.
        ASSERT_TRUE(write.exec("delete from outgoing where id>3"));
        ASSERT_TRUE(
            write.exec("insert into incoming(messageid, sent_at) values('in1', "
                       "'2025-02-01T00:00:00.000')"));
    }
    EXPECT_EQ(smsexistuje(m_history.database(), "in1", "incoming"), 1);
    // With 3 rows left, position 280 is kept as the last row that exists, index 2.
    EXPECT_EQ(m_history.outgoingq()->reopenkeepposition(280), 2);
    EXPECT_EQ(outgoing.rowCount(), 3);
    // The incoming grid now shows the worker's new row.
    EXPECT_EQ(m_history.incomingq()->reopenkeepposition(0), 0);
    EXPECT_EQ(incoming.rowCount(), 1);
}

TEST(HistorySchemaText, SpeedIndexesAreMadeInTheLocalFileOnly)
{
    // The SQLite schema has seven index statements; the SQL Server dialect gets none.
    EXPECT_EQ(HistorySchema(Dialect::SQLite).indexStatements().size(), 7);
    EXPECT_TRUE(HistorySchema(Dialect::SqlServer).indexStatements().isEmpty());
}
