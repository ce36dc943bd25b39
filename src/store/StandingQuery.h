#pragma once

#include "store/DatabaseConnection.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QString>
#include <memory>

namespace zuvelo {

// A history grid's standing query. On the local file it runs on a connection of its own: an
// SQLite statement that is not fetched to its end keeps its connection on an old snapshot,
// which on the main connection would hide every worker's write from the UI thread.
class StandingQuery final
{
public:
    // constr: the string the main connection was opened with.
    StandingQuery(QSqlQueryModel& model, QString statement, const DatabaseConnection& main,
                  const QString& constr);
    // Empties the model, if it is still there, before its connection goes.
    ~StandingQuery();
    StandingQuery(const StandingQuery&) = delete;
    StandingQuery& operator=(const StandingQuery&) = delete;

    // Throws Error with the database's text.
    void open();
    // See reopenkeepposition(); -1 when the model is gone.
    int reopenkeepposition(int currentRow);

    QSqlQueryModel* model() const { return m_model; }
    QSqlDatabase database() const;

private:
    QPointer<QSqlQueryModel> m_model;
    QString m_statement;
    QString m_mainName;
    std::unique_ptr<DatabaseConnection> m_own;
};

}  // namespace zuvelo
