/*
 * Streams a query's rows as lines of values, each followed by ";", through SQLite directly when
 * the database yields a native handle, and otherwise through ValueLine over Qt Sql.
 */
#include "history/ExportRows.h"

#include "history/CellText.h"
#include "history/ValueLine.h"
#include "store/HistoryTables.h"
#include "store/SqliteStatement.h"

#include <QVariant>

namespace zuvelo {
namespace {

void exportNative(sqlite3* handle, const QString& statement,
                  const std::function<void(const QString&)>& line)
{
    SqliteStatement rows(handle, statement);
    const int columns = rows.columnCount();
    QList<ValueKind> kinds;
    for (int i = 0; i < columns; ++i) {
        // Kinds are worked out once from the column names with no value, so a column not known by
        // name starts as Text.
        kinds.append(kindOfField(rows.columnName(i), QVariant()));
    }
    QString row;
    while (rows.next()) {
        row.clear();
        for (int i = 0; i < columns; ++i) {
            const QVariant value = rows.value(i);
            // A column not known by name is shown by the type of its value.
            const ValueKind kind =
                kinds.at(i) != ValueKind::Text ? kinds.at(i) : kindOfField(QString(), value);
            row += fieldText(kind, value);
            // The last value also gets its ";".
            row += QLatin1Char(';');
        }
        line(row);
    }
}

}  // namespace

void exportRows(const QSqlDatabase& db, const QString& statement,
                const std::function<void(const QString&)>& line)
{
    if (sqlite3* handle = SqliteStatement::handleOf(db)) {
        exportNative(handle, statement, line);
        return;
    }
    ValueLine valueLine;
    historytables::forEachRow(db, statement, [&](const QSqlQuery& row) { line(valueLine(row)); });
}

}  // namespace zuvelo
