#include "history/ValueLine.h"

#include "history/CellText.h"

#include <QSqlField>

namespace zuvelo {

QString valueLine(const QSqlRecord& record)
{
    QString line;
    for (int i = 0; i < record.count(); ++i) {
        const QVariant value = record.value(i);
        line += fieldText(kindOfField(record.fieldName(i), value), value);
        line += QLatin1Char(';');
    }
    return line;
}

}  // namespace zuvelo
