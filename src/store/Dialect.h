#pragma once

#include <QSqlDatabase>

namespace zuvelo {

// The SQL spoken by the history database: SQLite for the local file, T-SQL on the host.
enum class Dialect
{
    SQLite,
    SqlServer,
};

inline Dialect dialectOf(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QSQLITE") ? Dialect::SQLite : Dialect::SqlServer;
}

}  // namespace zuvelo
