/*
 * Wraps writes in a transaction. On SQLite with Lock::Immediate it runs an explicit BEGIN
 * IMMEDIATE; otherwise it uses Qt's transaction() where the driver supports it. m_open records
 * whether this object owns an open transaction, so the destructor rolls back only that one.
 */
#include "store/WriteTransaction.h"

#include "store/Dialect.h"
#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace zuvelo {

WriteTransaction::WriteTransaction(QSqlDatabase db, Lock lock) : m_db(std::move(db))
{
    // Qt's transaction() starts a deferred transaction, so the immediate lock needs its own
    // statement.
    if (lock == Lock::Immediate && dialectOf(m_db) == Dialect::SQLite) {
        QSqlQuery begin(m_db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            throw Error(sqlErrorText(begin.lastError()));
        }
        m_open = true;
        return;
    }
    // false: not supported, or the caller has one open already; the writes then join it.
    m_open = m_db.driver()->hasFeature(QSqlDriver::Transactions) && m_db.transaction();
}

WriteTransaction::~WriteTransaction()
{
    if (m_open) {
        m_db.rollback();
    }
}

void WriteTransaction::commit()
{
    if (m_open && !m_db.commit()) {
        throw Error(m_db.lastError().text());
    }
    // When commit throws, this line is not reached and m_open stays true, so the destructor still
    // rolls back.
    m_open = false;
}

}  // namespace zuvelo
