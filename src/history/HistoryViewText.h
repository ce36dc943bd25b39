#pragma once

#include "history/GridColumns.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace zuvelo {

// The record view of a row: eleven lines for "outgoing", six for "incoming", each a label from
// the catalogue, ": " and the value as the grids format it.
QStringList recordViewLines(HistoryGrid grid, const QSqlRecord& row);

// The number a conversation is looked for by: trimmed, without "/", "\" and spaces, its last
// nine characters (a national number without its country prefix).
QString conversationNumber(const QString& phone);

// The conversation with a number, oldest first: each sent message, then its replies or the
// fallback line with the row's name and answer. Empty when nothing matched. Throws Error.
QStringList conversationLines(const QSqlDatabase& db, const QString& number);

}  // namespace zuvelo
