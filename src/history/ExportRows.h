#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace zuvelo {

// Runs a statement and hands each row's value line (see ValueLine) to `line`, in the order the
// rows come. On the local file the rows are read straight from SQLite, which keeps a large
// export close to the database's own speed; any other database goes through Qt Sql. Throws
// Error with the database's text.
void exportRows(const QSqlDatabase& db, const QString& statement,
                const std::function<void(const QString&)>& line);

}  // namespace zuvelo
