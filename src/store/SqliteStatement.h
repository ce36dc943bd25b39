#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace zuvelo {

// A statement run through SQLite's own interface on the connection of a local history file.
// Reads of many rows use it: the Qt driver copies every column of every row into a QVariant,
// which costs more than an index saves.
class SqliteStatement
{
public:
    // The SQLite connection under `db`, or null when `db` is not a local file.
    static sqlite3* handleOf(const QSqlDatabase& db);

    // Throws Error with SQLite's text when the statement does not compile.
    SqliteStatement(sqlite3* handle, const QString& statement);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds a named parameter the way the Qt driver binds the same value, so that both compare
    // alike with what the program stored: a date-time as ISO text with milliseconds, an invalid
    // or null value as NULL. Throws Error for a name the statement does not have.
    void bind(const char* name, const QVariant& value);

    // Steps to the next row; false after the last. Throws Error with SQLite's text.
    bool next();

    int columnCount() const;
    QString columnName(int column) const;
    // The place of a result column, or -1.
    int columnIndex(const QString& name) const;
    // The current row's value: integer, double, text or null as stored.
    QVariant value(int column) const;
    // The current row's value as text; NULL reads as a null QString.
    QString text(int column) const;

private:
    struct Finalizer
    {
        void operator()(sqlite3_stmt* statement) const;
    };

    [[noreturn]] void fail() const;

    sqlite3* m_handle = nullptr;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
};

}  // namespace zuvelo
