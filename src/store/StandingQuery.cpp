/*
 * Keeps a grid's query model fed from a connection chosen once at construction: a private
 * DatabaseConnection when the main one is a local file, otherwise the main connection looked up by
 * name. The model is held through QPointer, so each method first checks that it still exists.
 */
#include "store/StandingQuery.h"

#include "store/HistoryRoutines.h"
#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QSqlQueryModel>

namespace zuvelo {

StandingQuery::StandingQuery(QSqlQueryModel& model, QString statement,
                             const DatabaseConnection& main, const QString& constr)
    : m_model(&model), m_statement(std::move(statement)), m_mainName(main.name())
{
    if (main.isLocalFile()) {
        m_own = std::make_unique<DatabaseConnection>(constr);
    }
}

StandingQuery::~StandingQuery()
{
    if (m_model) {
        m_model->clear();
    }
}

QSqlDatabase StandingQuery::database() const
{
    // false: the named main connection is only looked up here, never opened.
    return m_own ? m_own->database() : QSqlDatabase::database(m_mainName, false);
}

void StandingQuery::open()
{
    if (!m_model) {
        return;
    }
    // Cleared before setQuery so the old result lets go of its statement before the new one runs.
    m_model->clear();
    m_model->setQuery(m_statement, database());
    if (m_model->lastError().isValid()) {
        throw Error(sqlErrorText(m_model->lastError()));
    }
}

int StandingQuery::reopenkeepposition(int currentRow)
{
    return m_model ? zuvelo::reopenkeepposition(*m_model, database(), currentRow) : -1;
}

}  // namespace zuvelo
