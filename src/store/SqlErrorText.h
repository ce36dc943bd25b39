#pragma once

#include <QSqlError>
#include <QString>

namespace zuvelo {

// The database's own words for a failure, else the Qt driver's.
QString sqlErrorText(const QSqlError& error);

}  // namespace zuvelo
