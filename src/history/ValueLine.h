#pragma once

#include <QSqlRecord>
#include <QString>

namespace zuvelo {

// A row as the export and the SQL console write it: every column's display text followed by
// ";", the last one too; no quoting, line breaks kept.
QString valueLine(const QSqlRecord& record);

}  // namespace zuvelo
