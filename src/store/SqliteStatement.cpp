/*
 * Runs SQL directly through the sqlite3 handle behind a QSQLITE QSqlDatabase. handleOf gets the
 * raw connection, the constructor prepares one statement on it, bind sets parameters by name, next
 * steps through rows, and value or text read the columns of the current row. m_statement owns the
 * prepared statement, and Finalizer finalizes it when the statement is destroyed. Each SQLite
 * failure is thrown as Error with the connection's last message.
 */
#include "store/SqliteStatement.h"

#include "util/Error.h"

#include <sqlite3.h>
#include <QDateTime>
#include <QSqlDriver>

namespace zuvelo {

sqlite3* SqliteStatement::handleOf(const QSqlDatabase& db)
{
    // Returns null for any other driver or a missing driver, so callers must check before
    // constructing a statement.
    if (db.driverName() != QLatin1String("QSQLITE") || db.driver() == nullptr) {
        return nullptr;
    }
    const QVariant handle = db.driver()->handle();
    // The handle must be stored under the type name "sqlite3*"; its data is then a pointer to that
    // sqlite3*, dereferenced once.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const
{
    // sqlite3_finalize accepts a null statement and does nothing with it.
    sqlite3_finalize(statement);
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& statement) : m_handle(handle)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = statement.toUtf8();
    // The length is the UTF-8 byte count, so no terminator is needed. Only the first statement in
    // the text is compiled, and any text after it is ignored.
    const int status =
        sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &raw, nullptr);
    // The statement is owned before the check, so it is finalized even when fail throws. A raw
    // value of null with SQLITE_OK means the text held no statement.
    m_statement.reset(raw);
    if (status != SQLITE_OK || raw == nullptr) {
        fail();
    }
}

SqliteStatement::~SqliteStatement() = default;

void SqliteStatement::fail() const
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(m_handle)));
}

void SqliteStatement::bind(const char* name, const QVariant& value)
{
    sqlite3_stmt* statement = m_statement.get();
    // The name must include its prefix, such as ":id"; an index of 0 means no parameter has that
    // name.
    const int index = sqlite3_bind_parameter_index(statement, name);
    if (index == 0) {
        throw Error(QStringLiteral("The statement has no parameter %1.").arg(QLatin1String(name)));
    }
    int status = SQLITE_OK;
    // A null QVariant binds NULL whatever its type.
    if (value.isNull()) {
        status = sqlite3_bind_null(statement, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                // Ints, unsigned ints and bools are bound as 64-bit integers, so true is stored as
                // 1.
                status = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                status = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            default: {
                const QByteArray text =
                    value.typeId() == QMetaType::QDateTime
                        ? value.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                        : value.toString().toUtf8();
                status = sqlite3_bind_text(statement, index, text.constData(),
                                           static_cast<int>(text.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
    if (status != SQLITE_OK) {
        fail();
    }
}

bool SqliteStatement::next()
{
    // Any result other than a row or done, busy included, throws.
    switch (sqlite3_step(m_statement.get())) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            return false;
        default:
            fail();
    }
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement.get());
}

QString SqliteStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement.get(), column));
}

int SqliteStatement::columnIndex(const QString& name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        // Names are compared without regard to case. The first match wins, and -1 means no column
        // has that name.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

QVariant SqliteStatement::value(int column) const
{
    sqlite3_stmt* statement = m_statement.get();
    // The column's storage class in the current row decides the type: integers give qlonglong,
    // floats give double, NULL gives an invalid QVariant, and text or blob values are read as
    // text.
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(text(column));
    }
}

QString SqliteStatement::text(int column) const
{
    sqlite3_stmt* statement = m_statement.get();
    // The text is fetched before its byte count so that sqlite3_column_bytes reports the UTF-8
    // length. A null pointer gives a null QString.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (bytes == nullptr) {
        return QString();
    }
    return QString::fromUtf8(bytes, sqlite3_column_bytes(statement, column));
}

}  // namespace zuvelo
