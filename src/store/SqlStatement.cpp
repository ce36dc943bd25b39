#include "store/SqlStatement.h"

#include "util/Error.h"

#include <QSqlError>

namespace zuvelo {
namespace {

[[noreturn]] void fail(const QSqlQuery& query)
{
    const QSqlError error = query.lastError();
    const QString text = error.text().trimmed();
    throw Error(text.isEmpty() ? QStringLiteral("The history database reported an error.") : text);
}

}  // namespace

QVariant sqlText(const QString& text)
{
    return text.isNull() ? QVariant(QString(QLatin1StringView(""))) : QVariant(text);
}

QVariant sqlDateTime(const QDateTime& value)
{
    return value.isValid() ? QVariant(value.toLocalTime())
                           : QVariant(QMetaType(QMetaType::QDateTime));
}

QSqlQuery runStatement(const QSqlDatabase& db, const QString& statement,
                       std::initializer_list<std::pair<const char*, QVariant>> parameters)
{
    QSqlQuery query(db);
    if (!query.prepare(statement)) {
        fail(query);
    }
    for (const auto& [name, value] : parameters) {
        query.bindValue(QLatin1StringView(name), value);
    }
    if (!query.exec()) {
        fail(query);
    }
    return query;
}

int countRows(const QSqlDatabase& db, const QString& statement, const QString& messageid)
{
    QSqlQuery query = runStatement(db, statement, {{":pmessageid", sqlText(messageid)}});
    if (!query.next()) {
        fail(query);
    }
    return query.value(0).toInt();
}

}  // namespace zuvelo
