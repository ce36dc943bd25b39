#pragma once

#include "store/Dialect.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace zuvelo {

// The two history tables, outgoing and incoming, in each dialect: the statements that create
// and migrate them, their indexes and the standing queries of the history grids.
class HistorySchema final
{
public:
    explicit HistorySchema(Dialect dialect) : m_dialect(dialect) {}

    Dialect dialect() const { return m_dialect; }

    // Session settings of the main connection: Monday first, dates read day-month-year.
    QStringList sessionStatements() const;
    QString createIncoming() const;
    QString createOutgoing() const;
    QString addInReplyTo() const;
    // Created when missing in the local file; they keep the workers' selections and the
    // message-id lookups fast. None for the host's database.
    QStringList indexStatements() const;

    // Every column the program writes, by table: a table that lacks one cannot take a send or
    // a report.
    static const QList<std::pair<QString, QStringList>>& writtenColumns();

    static QString incomingqStatement();
    static QString outgoingqStatement();

private:
    Dialect m_dialect;
};

}  // namespace zuvelo
