/*
 * Runs prepared statements with named parameters through QSqlQuery and turns each failure into an
 * exception. A locked SQLite file gives HistoryLocked; any other failure gives Error. Also shapes
 * text and date parameters so that they bind predictably.
 */
#include "store/SqlStatement.h"

#include "store/HistoryLocked.h"
#include "util/Error.h"

#include <QSqlDriver>
#include <QSqlError>

namespace zuvelo {
namespace {

bool lockedByAnother(const QSqlQuery& query, const QSqlError& error)
{
    // Only SQLite connections are checked for locking; errors from other drivers always become
    // Error.
    return query.driver() != nullptr && query.driver()->dbmsType() == QSqlDriver::SQLite &&
           sqliteLocked(error);
}

[[noreturn]] void fail(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    // Blank error text is replaced, so the exception always carries a message.
    QString text = error.text().trimmed();
    if (text.isEmpty()) {
        text = QStringLiteral("The history database reported an error.");
    }
    if (lockedByAnother(query, error)) {
        throw HistoryLocked(text);
    }
    throw Error(text);
}

}  // namespace

QVariant sqlText(const QString& text)
{
    return text.isNull() ? QVariant(QString(QLatin1StringView(""))) : QVariant(text);
}

QVariant sqlDateTime(const QDateTime& value)
{
    // An invalid value becomes a null QVariant typed as QDateTime.
    return value.isValid() ? QVariant(value.toLocalTime())
                           : QVariant(QMetaType(QMetaType::QDateTime));
}

QSqlQuery runStatement(const QSqlDatabase& db, const QString& statement,
                       std::initializer_list<std::pair<const char*, QVariant>> parameters)
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        fail(query);
    }
    for (const auto& [name, value] : parameters) {
        // Each name includes its prefix, for example ":pmessageid", and must match a placeholder
        // in the statement.
        query.bindValue(QLatin1StringView(name), value);
    }
    if (!query.exec()) {
        fail(query);
    }
    return query;
}

int countRows(const QSqlDatabase& db, const QString& statement, const QString& messageid)
{
    QSqlQuery query = runStatement(db, statement, {{":pmessageid", sqlText(messageid)}});
    // A count statement that returns no row is treated as a failure, reported with the query's
    // last error.
    if (!query.next()) {
        fail(query);
    }
    return query.value(0).toInt();
}

}  // namespace zuvelo
