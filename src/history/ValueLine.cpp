/*
 * Formats the current row of a query as one line in which every value ends in ";". Each column's
 * kind is cached on the first call, so later rows reuse it.
 */
#include "history/ValueLine.h"

#include "history/CellText.h"

namespace zuvelo {

QString ValueLine::operator()(const QSqlQuery& query)
{
    // The kinds are set up only once per object, so one ValueLine serves a single result. A column
    // whose name alone gives Text stays unsettled until a non-NULL value arrives.
    if (m_kinds.isEmpty()) {
        const QSqlRecord record = query.record();
        m_kinds.resize(record.count());
        m_settled.resize(record.count());
        for (int i = 0; i < record.count(); ++i) {
            m_kinds[i] = kindOfField(record.fieldName(i), QVariant());
            m_settled[i] = m_kinds[i] != ValueKind::Text;
        }
        m_names.resize(record.count());
        for (int i = 0; i < record.count(); ++i) {
            m_names[i] = record.fieldName(i);
        }
    }
    QString line;
    // Reserving the longest line seen so far saves regrowing the string on each row.
    line.reserve(m_longest);
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        const QVariant value = query.value(static_cast<int>(i));
        // A column not known by name is shown by the type of its first value that is not NULL.
        if (!m_settled[i] && !value.isNull()) {
            m_kinds[i] = kindOfField(m_names[i], value);
            m_settled[i] = true;
        }
        line += fieldText(m_kinds[i], value);
        line += QLatin1Char(';');
    }
    m_longest = std::max(m_longest, line.size());
    return line;
}

}  // namespace zuvelo
