#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace zuvelo {

// A text parameter; a missing text is stored as empty text, not NULL.
QVariant sqlText(const QString& text);
// A date-time parameter in local time (SQLite keeps it as ISO text that sorts only when every
// value was bound the same way); an invalid one is NULL.
QVariant sqlDateTime(const QDateTime& value);

// Prepares and runs one statement on the connection with its named parameters and returns the
// query to read from. Throws Error with the database's text when either step fails,
// HistoryLocked when another connection held the local file locked past the busy time-out.
QSqlQuery runStatement(const QSqlDatabase& db, const QString& statement,
                       std::initializer_list<std::pair<const char*, QVariant>> parameters);

// The first column of the first row of a count statement. Throws Error like runStatement.
int countRows(const QSqlDatabase& db, const QString& statement, const QString& messageid);

}  // namespace zuvelo
