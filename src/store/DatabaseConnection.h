#pragma once

#include "store/OdbcDrivers.h"
#include "util/LoginPrompt.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace zuvelo {

// One named database connection of the calling thread, opened from an OLE DB-style connection
// string: provider "SQLite" is the local file, the SQL Server providers and the ODBC bridge go
// through ODBC. The name is removed on destruction, so every query on it must be gone first.
class DatabaseConnection final
{
public:
    // Throws Error with the failure's text. credentials, when given, replace the user id and
    // password of the string (what the login dialog entered). drivers: the installed ODBC
    // drivers, the driver manager's list when empty.
    explicit DatabaseConnection(const QString& constr, const OdbcDriverLister& drivers = {},
                                const std::optional<Credentials>& credentials = std::nullopt);
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // A worker's own connection from effectiveconstr. On the host database it makes "varnok"
    // current when the string names no catalog. Throws Error.
    static std::unique_ptr<DatabaseConnection> forWorker(const QString& con, bool mssql,
                                                         const OdbcDriverLister& drivers = {});

    const QString& name() const { return m_name; }
    QSqlDatabase database() const;
    bool isLocalFile() const { return m_localFile; }
    // The name the connection reports as its database: the catalog on SQL Server, the file's
    // path for the local file.
    QString defaultDatabase() const;

    // How long a connection waits for another one's write lock on the local file.
    static constexpr int kBusyTimeoutMs = 5000;

private:
    void openLocal(const QString& path);
    void openOdbc(const QString& constr, const OdbcDriverLister& drivers,
                  const std::optional<Credentials>& credentials);

    QString m_name;
    QString m_fallbackDatabase;
    bool m_localFile = false;
};

}  // namespace zuvelo
