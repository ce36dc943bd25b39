/*
 * Builds the SQL text for the two history tables in each dialect: per-connection session settings,
 * the create statements, the in_reply_to migration, the indexes, the columns the program writes,
 * and the grids' standing queries. SQLite gets varchar columns and autoincrement keys. The other
 * dialect gets IDENTITY keys, nvarchar(4000) columns and two SET statements. Only the SQLite file
 * gets indexes, built from kIndexes. Every create statement there uses "if not exists", so running
 * the list again on a file that already has them changes nothing.
 */
#include "store/HistorySchema.h"

namespace zuvelo {
namespace {

// One index to create. The column list and the optional condition are pasted into the statement
// text as they stand, so they must be valid SQL as written.
struct Index
{
    const char* name;
    const char* table;
    const char* columns;
    const char* where = nullptr;  // a partial index holds only these rows
};

// The 31 in ix_outgoing_waiting's condition is the same value that HistoryTables.cpp binds as
// kLastDelivered for the waiting read.
constexpr Index kIndexes[] = {
    {"ix_outgoing_messageid", "outgoing", "messageid"},
    {"ix_outgoing_status_sent", "outgoing", "status, sent"},
    {"ix_outgoing_sent", "outgoing", "sent"},
    // The delivery worker's selection (status above the last delivered code, recent): only
    // the few rows still waiting or not delivered, so its range holds nothing else, and every
    // column, so that its "select *" never visits the table.
    {"ix_outgoing_waiting", "outgoing",
     "sent, status, messageid, name, phone, sms, price, credit, delivered, description, answer",
     "status > 31"},
    {"ix_incoming_messageid", "incoming", "messageid"},
    {"ix_incoming_sent_at", "incoming", "sent_at"},
};

}  // namespace

QStringList HistorySchema::sessionStatements() const
{
    // SQLite needs no session settings, so the caller gets an empty list and runs nothing.
    if (m_dialect == Dialect::SQLite) {
        return {};
    }
    return {QStringLiteral("SET DATEFIRST 1"), QStringLiteral("SET DATEFORMAT dmy")};
}

QString HistorySchema::createIncoming() const
{
    // A new table already has in_reply_to, so addInReplyTo only matters for a table created before
    // that column existed.
    if (m_dialect == Dialect::SQLite) {
        return QStringLiteral(
            "create table incoming (id integer primary key autoincrement,messageid varchar(50),"
            "sender varchar(20),recipient varchar(20),sms text,sent_at datetime,typ varchar(50),"
            "in_reply_to varchar(50))");
    }
    return QStringLiteral(
        "create table incoming(id int IDENTITY(1,1) PRIMARY KEY,messageid nvarchar(4000),"
        "sender nvarchar(4000),recipient nvarchar(4000),sms nvarchar(4000),sent_at datetime,"
        "typ nvarchar(4000),in_reply_to nvarchar(4000))");
}

QString HistorySchema::createOutgoing() const
{
    // Status defaults to 1000, the same value HistoryTables.cpp uses as kStatusUnverified, so an
    // insert that names no status gets that value.
    if (m_dialect == Dialect::SQLite) {
        return QStringLiteral(
            "CREATE TABLE outgoing (id integer primary key autoincrement,name varchar(50),"
            "phone varchar(20),sms text,sent DATETIME,messageid varchar(50),"
            "price decimal(10,2),credit decimal(10,2),delivered DATETIME,"
            "description varchar(255),answer text,status integer default 1000)");
    }
    return QStringLiteral(
        "create table outgoing(id int IDENTITY(1,1) PRIMARY KEY,name nvarchar(4000),"
        "phone nvarchar(4000),sms nvarchar(4000),sent datetime,messageid nvarchar(4000),"
        "price decimal(18,2),credit decimal(18,2),delivered datetime,"
        "description nvarchar(4000),answer nvarchar(4000),status int default 1000)");
}

QString HistorySchema::addInReplyTo() const
{
    // SQLite's ALTER TABLE takes "add column", while the SQL Server form below takes "add" alone.
    if (m_dialect == Dialect::SQLite) {
        return QStringLiteral("alter TABLE incoming add column in_reply_to varchar(50)");
    }
    return QStringLiteral("alter TABLE incoming add in_reply_to nvarchar(4000)");
}

QStringList HistorySchema::indexStatements() const
{
    // The host's database is not ours to change beyond the two tables (and an index on an
    // nvarchar(4000) column exceeds SQL Server's key size).
    QStringList statements;
    if (m_dialect != Dialect::SQLite) {
        return statements;
    }
    // An earlier file's narrower index for the same selection.
    statements.append(QStringLiteral("drop index if exists ix_outgoing_waiting_sent"));
    for (const Index& index : kIndexes) {
        // For example, {"ix_outgoing_sent", "outgoing", "sent"} gives "create index if not exists
        // ix_outgoing_sent on outgoing(sent)". ix_outgoing_waiting gets " where status > 31" added
        // after it.
        QString statement = QStringLiteral("create index if not exists %1 on %2(%3)")
                                .arg(QLatin1String(index.name), QLatin1String(index.table),
                                     QLatin1String(index.columns));
        if (index.where != nullptr) {
            statement += QStringLiteral(" where ") + QLatin1String(index.where);
        }
        statements.append(statement);
    }
    return statements;
}

const QList<std::pair<QString, QStringList>>& HistorySchema::writtenColumns()
{
    // A function-local static, so the list is built once, on the first call, and every caller gets
    // a reference to the same list.
    static const QList<std::pair<QString, QStringList>> columns = {
        {QStringLiteral("outgoing"),
         {QStringLiteral("name"), QStringLiteral("phone"), QStringLiteral("sms"),
          QStringLiteral("sent"), QStringLiteral("messageid"), QStringLiteral("price"),
          QStringLiteral("credit"), QStringLiteral("delivered"), QStringLiteral("description"),
          QStringLiteral("answer"), QStringLiteral("status")}},
        {QStringLiteral("incoming"),
         {QStringLiteral("messageid"), QStringLiteral("sender"), QStringLiteral("recipient"),
          QStringLiteral("sms"), QStringLiteral("sent_at"), QStringLiteral("typ"),
          QStringLiteral("in_reply_to")}},
    };
    return columns;
}

QString HistorySchema::incomingqStatement()
{
    // Newest first, by the time the message was sent.
    return QStringLiteral("select * from incoming order by sent_at desc");
}

QString HistorySchema::outgoingqStatement()
{
    return QStringLiteral("select * from outgoing order by sent desc");
}

}  // namespace zuvelo
