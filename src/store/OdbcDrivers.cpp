/*
 * Asks the ODBC driver manager for the names of its installed drivers, one at a time, and returns
 * them in the order they are reported. The environment handle is held by a small class that frees
 * it when the function returns by any path. When no environment can be allocated, the list is
 * empty.
 */
#include "store/OdbcDrivers.h"

#ifdef _WIN32
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <array>

namespace zuvelo {
namespace {

// Releases the environment handle on every path.
class EnvironmentHandle
{
public:
    EnvironmentHandle()
    {
        // On failure the handle is set back to null, so the destructor frees nothing and the
        // caller sees the failure through get().
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_handle))) {
            m_handle = SQL_NULL_HENV;
            return;
        }
        // An environment must declare its ODBC version before it is used for calls such as
        // SQLDrivers.
        SQLSetEnvAttr(m_handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                      0);
    }
    ~EnvironmentHandle()
    {
        if (m_handle != SQL_NULL_HENV) {
            SQLFreeHandle(SQL_HANDLE_ENV, m_handle);
        }
    }
    EnvironmentHandle(const EnvironmentHandle&) = delete;
    EnvironmentHandle& operator=(const EnvironmentHandle&) = delete;

    SQLHENV get() const { return m_handle; }

private:
    SQLHENV m_handle = SQL_NULL_HENV;
};

}  // namespace

QStringList installedOdbcDrivers()
{
    QStringList drivers;
    const EnvironmentHandle environment;
    if (environment.get() == SQL_NULL_HENV) {
        return drivers;
    }
    // Fixed buffers: SQLDrivers cuts a longer name to fit and reports SQL_SUCCESS_WITH_INFO, which
    // SQL_SUCCEEDED still accepts.
    std::array<SQLCHAR, 512> name{};
    std::array<SQLCHAR, 2048> attributes{};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // The first call asks for the first driver and later calls ask for the next one; the loop ends
    // on SQL_NO_DATA after the last driver, or on an error, keeping the names already gathered.
    while (SQL_SUCCEEDED(SQLDrivers(environment.get(), direction, name.data(),
                                    static_cast<SQLSMALLINT>(name.size()), &nameLength,
                                    attributes.data(), static_cast<SQLSMALLINT>(attributes.size()),
                                    &attributesLength))) {
        // The name buffer holds text ending in a null byte, converted from the local 8-bit
        // encoding.
        drivers.append(QString::fromLocal8Bit(reinterpret_cast<const char*>(name.data())));
        direction = SQL_FETCH_NEXT;
    }
    return drivers;
}

}  // namespace zuvelo
