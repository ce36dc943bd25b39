#include "history/ExportRows.h"

#include "history/CellText.h"
#include "history/ValueLine.h"
#include "store/HistoryTables.h"
#include "util/Error.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include <QVariant>

#include <memory>

namespace zuvelo {
namespace {

struct StatementCloser
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

sqlite3* nativeHandle(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE")) {
        return nullptr;
    }
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

QVariant valueOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                sqlite3_column_bytes(statement, column)));
    }
}

void exportNative(sqlite3* handle, const QString& statement,
                  const std::function<void(const QString&)>& line)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = statement.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &raw,
                           nullptr) != SQLITE_OK) {
        throw Error(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    const std::unique_ptr<sqlite3_stmt, StatementCloser> prepared(raw);
    const int columns = sqlite3_column_count(raw);
    QList<ValueKind> kinds;
    for (int i = 0; i < columns; ++i) {
        kinds.append(kindOfField(QString::fromUtf8(sqlite3_column_name(raw, i)), QVariant()));
    }
    QString row;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < columns; ++i) {
            const QVariant value = valueOf(raw, i);
            // A column not known by name is shown by the type of its value.
            const ValueKind kind =
                kinds.at(i) != ValueKind::Text ? kinds.at(i) : kindOfField(QString(), value);
            row += fieldText(kind, value);
            row += QLatin1Char(';');
        }
        line(row);
    }
    if (status != SQLITE_DONE) {
        throw Error(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
}

}  // namespace

void exportRows(const QSqlDatabase& db, const QString& statement,
                const std::function<void(const QString&)>& line)
{
    if (sqlite3* handle = nativeHandle(db)) {
        exportNative(handle, statement, line);
        return;
    }
    ValueLine valueLine;
    historytables::forEachRow(db, statement, [&](const QSqlQuery& row) { line(valueLine(row)); });
}

}  // namespace zuvelo
