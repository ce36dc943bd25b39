/*
 * Places the local SQLite history file, builds its connection string under the SQLite provider
 * name, and creates the file. Creation opens a private, uniquely named Qt connection, switches the
 * file to WAL mode and removes the connection. On any failure it deletes the file with its -wal
 * and -shm companions and returns the error text.
 */
#include "store/LocalFile.h"

#include "store/OleDbString.h"
#include "store/SqlErrorText.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace zuvelo {

QString localFilePath(const QString& folder)
{
    // Nothing is put between folder and name, so the folder must already end with a separator.
    return folder + kLocalFileName;
}

QString localConnectionString(const QString& path)
{
    OleDbString text;
    text.setValue({"Provider"}, kLocalProvider);
    text.setValue({"Data Source"}, path);
    return text.toString();
}

QString createlocalfile(const QString& path)
{
    if (QFileInfo::exists(path)) {
        return QStringLiteral("%1: the file already exists.").arg(path);
    }
    static QAtomicInteger<quint64> counter;
    // The counter gives each call its own name in Qt's connection registry, so repeated or
    // concurrent calls never share a name.
    const QString name = QStringLiteral("zuvelo-create-%1").arg(counter.fetchAndAddRelaxed(1));
    QString failure;
    {
        // SQLite gives its -wal and -shm files the database file's permissions: the owner's.
        QFile file(path);
        // NewOnly refuses a file that already exists. A failure here is not reported; the database
        // open below decides the outcome.
        if (file.open(QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file.close();
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = sqlErrorText(db.lastError());
        } else {
            // Writing the header makes it a database file rather than an empty one.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
                failure = sqlErrorText(query.lastError());
            }
        }
        db.close();
    }
    // The block above has already destroyed db and query, as removeDatabase expects no live
    // QSqlDatabase object for this name.
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty() && !QFileInfo::exists(path)) {
        failure = QStringLiteral("%1: the file could not be created.").arg(path);
    }
    if (!failure.isEmpty()) {
        // Only what this attempt left behind goes.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    return failure;
}

}  // namespace zuvelo
