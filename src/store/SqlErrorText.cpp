/*
 * Joins the two texts of a QSqlError into one message: the database's text with the driver's in
 * parentheses, or whichever one is not empty.
 */
#include "store/SqlErrorText.h"

namespace zuvelo {

QString sqlErrorText(const QSqlError& error)
{
    const QString database = error.databaseText().trimmed();
    const QString driver = error.driverText().trimmed();
    if (database.isEmpty()) {
        return driver;
    }
    if (driver.isEmpty()) {
        return database;
    }
    return database + QStringLiteral(" (") + driver + QLatin1Char(')');
}

}  // namespace zuvelo
