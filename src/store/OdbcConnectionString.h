#pragma once

#include "store/OleDbString.h"

#include <QString>
#include <QStringList>

namespace zuvelo {

// What the Qt ODBC driver is given: the connection string and its connect options.
struct OdbcTarget
{
    QString connectionString;
    QString connectOptions;
};

// The SQL Server driver to use among the installed ones: Microsoft's newest, else FreeTDS;
// empty when there is none.
QString chooseSqlServerDriver(const QStringList& installed);

// An OLE DB string of the SQL Server providers (SQLOLEDB, SQLNCLI*, MSOLEDBSQL*) or of the
// ODBC bridge (MSDASQL) as an ODBC connection. Throws Error for other providers, and when no
// SQL Server driver is installed.
OdbcTarget toOdbc(const OleDbString& oledb, const QStringList& installedDrivers);

// Puts a value in braces when the ODBC syntax needs it.
QString odbcValue(const QString& value);

}  // namespace zuvelo
