/*
 * Opens a named Qt SQLite connection on a file and creates the incoming and outgoing tables, then
 * offers helpers to run a statement, count rows, insert an outgoing row and read a row by
 * messageid. Each helper looks the connection up by name through db(), and any SQL failure throws
 * std::runtime_error carrying the statement or action and the driver's error text. The destructor
 * closes the connection and removes it from Qt's registry.
 */
#include "common/HistoryFixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace zuvelo::test {
namespace {

[[noreturn]] void fail(const QString& what, const QSqlError& error)
{
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

}  // namespace

HistoryFixture::HistoryFixture(const QString& fileName, const QString& connectionName)
    : m_fileName(fileName), m_connectionName(connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(m_fileName);
    // A 5 s busy timeout makes a statement wait for a lock held by another connection on the same
    // file instead of failing at once with "database is locked".
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        fail(QStringLiteral("open ") + m_fileName, db.lastError());
    }
    // WAL lets readers on other connections continue while one connection writes.
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral(
        "create table incoming (id integer primary key autoincrement,messageid varchar(50),"
        "sender varchar(20),recipient varchar(20),sms text,sent_at datetime,typ varchar(50),"
        "in_reply_to varchar(50))"));
    exec(QStringLiteral(
        "CREATE TABLE outgoing (id integer primary key autoincrement,name varchar(50),"
        "phone varchar(20),sms text,sent DATETIME,messageid varchar(50),price decimal(10,2),"
        "credit decimal(10,2),delivered DATETIME,description varchar(255),answer text,"
        "status integer default 1000)"));
}

HistoryFixture::~HistoryFixture()
{
    {
        // The handle lives in its own scope so it is destroyed before removeDatabase, which
        // otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase HistoryFixture::db() const
{
    // false asks Qt not to open the connection again if it was closed.
    return QSqlDatabase::database(m_connectionName, false);
}

void HistoryFixture::exec(const QString& statement) const
{
    QSqlQuery query(db());
    if (!query.exec(statement)) {
        fail(statement, query.lastError());
    }
}

int HistoryFixture::count(const QString& table) const
{
    QSqlQuery query(db());
    // Fails also when the count query returns no row.
    if (!query.exec(QStringLiteral("select count(*) from ") + table) || !query.next()) {
        fail(QStringLiteral("count ") + table, query.lastError());
    }
    return query.value(0).toInt();
}

qint64 HistoryFixture::addOutgoing(const QString& messageid, int status, const QDateTime& delivered,
                                   const QString& answer) const
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral(
        "insert into outgoing(name,phone,sms,sent,messageid,price,credit,delivered,answer,status)"
        " values ('Jan Novák','777123456','Dobrý den',:sent,:messageid,1.1,100,:delivered,"
        ":answer,:status)"));
    query.bindValue(QStringLiteral(":sent"), QDateTime::currentDateTime());
    query.bindValue(QStringLiteral(":messageid"), messageid);
    // An invalid delivered time or a null answer is bound as a typed null and stored as SQL NULL,
    // while an empty but non-null answer stays ''.
    query.bindValue(QStringLiteral(":delivered"), delivered.isValid()
                                                      ? QVariant(delivered)
                                                      : QVariant(QMetaType(QMetaType::QDateTime)));
    query.bindValue(QStringLiteral(":answer"),
                    answer.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(answer));
    query.bindValue(QStringLiteral(":status"), status);
    if (!query.exec()) {
        fail(QStringLiteral("insert outgoing"), query.lastError());
    }
    // The new row's id.
    return query.lastInsertId().toLongLong();
}

std::optional<QSqlRecord> HistoryFixture::row(const QString& table, const QString& messageid) const
{
    QSqlQuery query(db());
    query.prepare(QStringLiteral("select * from ") + table +
                  QStringLiteral(" where messageid=:messageid"));
    query.bindValue(QStringLiteral(":messageid"), messageid);
    if (!query.exec()) {
        fail(QStringLiteral("select ") + table, query.lastError());
    }
    // No matching row gives nullopt; with several matches only the first returned is used.
    if (!query.next()) {
        return std::nullopt;
    }
    return query.record();
}

}  // namespace zuvelo::test
