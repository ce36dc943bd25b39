#pragma once

#include <QSqlDatabase>

namespace zuvelo {

// A transaction around a few writes where the connection allows one: rolled back unless
// committed, so that an error half-way leaves nothing behind.
class WriteTransaction final
{
public:
    // Immediate: on SQLite the write lock is taken at once, so what the transaction reads
    // cannot change before it writes. Throws Error when that lock cannot be had.
    enum class Lock
    {
        Deferred,
        Immediate,
    };

    explicit WriteTransaction(QSqlDatabase db, Lock lock = Lock::Deferred);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Throws Error with the database's text when the commit fails.
    void commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

}  // namespace zuvelo
