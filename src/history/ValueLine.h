#pragma once

#include "history/GridColumns.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace zuvelo {

// A row as the export and the SQL console write it: every column's display text followed by
// ";", the last one too; no quoting, line breaks kept. How each column is shown is settled once
// for a result, so that a long export formats its rows quickly.
class ValueLine final
{
public:
    QString operator()(const QSqlQuery& query);

private:
    QList<ValueKind> m_kinds;
    QList<bool> m_settled;
    QStringList m_names;
    qsizetype m_longest = 64;
};

}  // namespace zuvelo
