#include "store/DatabaseConnection.h"

#include "store/ConnectionString.h"
#include "store/HistoryLocked.h"
#include "store/LocalFile.h"
#include "store/OdbcConnectionString.h"
#include "store/OleDbString.h"
#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace zuvelo {
namespace {

QString nextName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("zuvelo-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The Qt ODBC driver passes a string with DRIVER= or SERVER= as it is and puts "DSN=" (or
// "FILEDSN=" when it sees ".dsn") before anything else, so those must not be there twice.
QString qodbcDatabaseName(const QString& odbc)
{
    if (odbc.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive) ||
        odbc.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
        return odbc;
    }
    const QLatin1String prefix = odbc.contains(QLatin1String(".dsn"), Qt::CaseInsensitive)
                                     ? QLatin1String("FILEDSN=")
                                     : QLatin1String("DSN=");
    return odbc.startsWith(prefix, Qt::CaseInsensitive) ? odbc.mid(prefix.size()) : odbc;
}

void requireDriver(const QString& driver)
{
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        throw Error(QStringLiteral("The Qt database driver %1 is not installed.").arg(driver));
    }
}

}  // namespace

DatabaseConnection::DatabaseConnection(const QString& constr, const OdbcDriverLister& drivers,
                                       const std::optional<Credentials>& credentials)
    : m_name(nextName())
{
    const OleDbString oledb = OleDbString::parse(constr);
    m_localFile = oledb.provider().compare(kLocalProvider, Qt::CaseInsensitive) == 0;
    try {
        if (m_localFile) {
            openLocal(oledb.value({"Data Source"}));
        } else {
            m_fallbackDatabase = oledb.value({"Initial Catalog", "Database"});
            openOdbc(constr, drivers, credentials);
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws.
        if (QSqlDatabase::contains(m_name)) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_name, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_name);
        }
        throw;
    }
}

DatabaseConnection::~DatabaseConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<DatabaseConnection> DatabaseConnection::forWorker(const QString& con, bool mssql,
                                                                  const OdbcDriverLister& drivers)
{
    auto connection = std::make_unique<DatabaseConnection>(con, drivers);
    if (mssql && workerNeedsUseVarnok(con)) {
        QSqlQuery use(connection->database());
        if (!use.exec(QStringLiteral("USE varnok"))) {
            throw Error(sqlErrorText(use.lastError()));
        }
    }
    return connection;
}

QSqlDatabase DatabaseConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QString DatabaseConnection::defaultDatabase() const
{
    if (m_localFile) {
        return database().databaseName();
    }
    QSqlQuery query(database());
    if (query.exec(QStringLiteral("select db_name()")) && query.next()) {
        return query.value(0).toString();
    }
    return m_fallbackDatabase;
}

void DatabaseConnection::openLocal(const QString& path)
{
    requireDriver(QStringLiteral("QSQLITE"));
    if (path.isEmpty()) {
        throw Error(QStringLiteral("The connection string names no database file."));
    }
    // Opening would create a missing file, and an empty one would pass for the history.
    const QFileInfo file(path);
    if (!file.exists()) {
        throw Error(QStringLiteral("%1: the file does not exist.").arg(path));
    }
    if (!file.isFile()) {
        throw Error(QStringLiteral("%1 is not a file.").arg(path));
    }
    // Customers' numbers and texts: the owner's alone, also a file made before.
    for (const QString& file :
         {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo::exists(file)) {
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        throw Error(sqlErrorText(db.lastError()));
    }
    QSqlQuery query(db);
    // SQLite reads the file at the first statement: a file that is no database fails here,
    // untouched. The UI thread and the workers write through separate connections.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        throw Error(sqlErrorText(query.lastError()));
    }
    // A read-only file still reads; found now, it cannot fail the first send later. Only a
    // real write shows it, so the header is written and the write rolled back.
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        throw Error(sqlErrorText(query.lastError()));
    }
    const int version = query.value(0).toInt();
    query.finish();
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        if (sqliteLocked(query.lastError())) {
            throw HistoryLocked(sqlErrorText(query.lastError()));
        }
        throw Error(sqlErrorText(query.lastError()));
    }
    const bool written = query.exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
    const QSqlError writeError = query.lastError();
    query.exec(QStringLiteral("ROLLBACK"));
    if (!written) {
        throw Error(sqlErrorText(writeError));
    }
}

void DatabaseConnection::openOdbc(const QString& constr, const OdbcDriverLister& drivers,
                                  const std::optional<Credentials>& credentials)
{
    requireDriver(QStringLiteral("QODBC"));
    OleDbString oledb = OleDbString::parse(constr);
    if (credentials) {
        oledb.setValue({"User ID", "UID"}, credentials->user);
        oledb.setValue({"Password", "PWD"}, credentials->password);
    }
    const OdbcTarget target = toOdbc(oledb, drivers ? drivers() : installedOdbcDrivers());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    db.setDatabaseName(qodbcDatabaseName(target.connectionString));
    db.setConnectOptions(target.connectOptions);
    if (!db.open()) {
        throw Error(sqlErrorText(db.lastError()));
    }
}

}  // namespace zuvelo
