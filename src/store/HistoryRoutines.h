#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQueryModel;

namespace zuvelo {

// The small database routines the other subsystems use. Each takes the connection of the
// calling thread: the main one on the UI thread, a worker's own on a worker.

// Whether a user table of that name exists, the name compared without regard to case.
// Throws Error when the tables cannot be listed.
bool TableExists(const QSqlDatabase& db, const QString& TableName);

// The table's column names as the database reports them. Throws Error when the table cannot be
// queried, a missing table included.
QStringList columnsOf(const QSqlDatabase& db, const QString& tabulka);

// Whether the table has a column of exactly that name (case-sensitive). Throws Error when the
// table cannot be queried, a missing table included.
bool poleexistuje(const QSqlDatabase& db, const QString& nazevpole, const QString& tabulka);

// The number of rows of the table with that message id; -1 on any failure.
int smsexistuje(const QSqlDatabase& db, const QString& messageid, const QString& tabulka);

// Runs the model's statement again and returns the row to make current: currentRow, or the
// last row when the table has shrunk meanwhile, or -1 when there is none.
int reopenkeepposition(QSqlQueryModel& model, const QSqlDatabase& db, int currentRow);

}  // namespace zuvelo
