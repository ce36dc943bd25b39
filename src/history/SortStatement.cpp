#include "history/SortStatement.h"

#include <QRegularExpression>

namespace zuvelo {

QString titleClickStatement(const QString& statement, const QString& field)
{
    static const QLatin1StringView kOrderBy("order by ");
    QString text = statement.toLower();
    // "asc" as a word of its own, so that a column or table ending in those letters does not
    // count.
    static const QRegularExpression kEndsAsc(QStringLiteral("\\basc\\s*$"));
    const bool ascending = text.contains(kOrderBy) && kEndsAsc.match(text).hasMatch();
    const QLatin1StringView direction =
        ascending ? QLatin1StringView("desc") : QLatin1StringView("asc");
    if (!text.contains(kOrderBy)) {
        text += QLatin1StringView(" order by ");
    }
    // The last one: an ordering inside a sub-select is not the statement's own.
    text.truncate(text.lastIndexOf(kOrderBy) + kOrderBy.size() - 1);
    return text + QLatin1Char(' ') + field + QLatin1Char(' ') + direction;
}

}  // namespace zuvelo
