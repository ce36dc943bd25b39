#pragma once

#include <QStringList>
#include <functional>

namespace zuvelo {

// Names of the installed ODBC drivers; tests put in their own list.
using OdbcDriverLister = std::function<QStringList()>;

// The drivers the ODBC driver manager knows (odbcinst.ini here, the registry on Windows).
QStringList installedOdbcDrivers();

}  // namespace zuvelo
