#include "store/WriteTransaction.h"

#include "util/Error.h"

#include <QSqlDriver>
#include <QSqlError>

namespace zuvelo {

WriteTransaction::WriteTransaction(QSqlDatabase db) : m_db(std::move(db))
{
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
    m_open = false;
}

}  // namespace zuvelo
