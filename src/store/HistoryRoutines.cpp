#include "store/HistoryRoutines.h"

#include "store/Dialect.h"
#include "store/SqlErrorText.h"
#include "util/Error.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <algorithm>

namespace zuvelo {

bool TableExists(const QSqlDatabase& db, const QString& TableName)
{
    QStringList tables;
    if (dialectOf(db) == Dialect::SQLite) {
        // Listed by hand, since QSqlDatabase::tables() hides a failure behind an empty list.
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("select name from sqlite_master where type='table' and "
                                       "name not like 'sqlite\\_%' escape '\\'"))) {
            throw Error(sqlErrorText(query.lastError()));
        }
        while (query.next()) {
            tables.append(query.value(0).toString());
        }
    } else {
        tables = db.tables(QSql::Tables);
    }
    for (const QString& table : tables) {
        if (table.compare(TableName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList columnsOf(const QSqlDatabase& db, const QString& tabulka)
{
    const QString statement =
        dialectOf(db) == Dialect::SQLite
            ? QStringLiteral("select * from ") + tabulka + QStringLiteral(" limit 1")
            : QStringLiteral("select top 1 * from ") + tabulka;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(statement)) {
        throw Error(sqlErrorText(query.lastError()));
    }
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) {
        columns.append(record.fieldName(i));
    }
    return columns;
}

bool poleexistuje(const QSqlDatabase& db, const QString& nazevpole, const QString& tabulka)
{
    return columnsOf(db, tabulka).contains(nazevpole, Qt::CaseSensitive);
}

int smsexistuje(const QSqlDatabase& db, const QString& messageid, const QString& tabulka)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select count(*) from ") + tabulka +
                       QStringLiteral(" where messageid=:pmessageid"))) {
        return -1;
    }
    // Bound as text, so that an id of digits is never compared as a number.
    query.bindValue(QStringLiteral(":pmessageid"),
                    QVariant(messageid.isNull() ? QStringLiteral("") : messageid));
    if (!query.exec() || !query.next()) {
        return -1;
    }
    bool ok = false;
    const int count = query.value(0).toInt(&ok);
    return ok ? count : -1;
}

int reopenkeepposition(QSqlQueryModel& model, const QSqlDatabase& db, int currentRow)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    const QString statement = model.query(Qt::Disambiguated).lastQuery();
#else
    const QString statement = model.query().lastQuery();
#endif
    // The old statement goes first: on SQLite an unfinished one would keep the connection on
    // its old snapshot, and the new statement would not see what others wrote meanwhile.
    model.clear();
    model.setQuery(statement, db);
    if (currentRow < 0) {
        return -1;
    }
    // The model fetches lazily; bring in rows until the remembered one is there.
    while (model.rowCount() <= currentRow && model.canFetchMore()) {
        model.fetchMore();
    }
    return std::min(currentRow, model.rowCount() - 1);
}

}  // namespace zuvelo
