#include "history/CellText.h"

#include "gateway/ExchangeLog.h"
#include "util/Regional.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace zuvelo {
namespace {

bool isNumeric(const QVariant& value)
{
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return true;
        default:
            return false;
    }
}

QString dateTimeText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        return regionalDateTimeText(value.toDateTime());
    }
    if (value.typeId() == QMetaType::QDate) {
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    }
    const QString text = value.toString().trimmed();
    // Stored as ISO text: with "T" when bound by the program, with a space when written by
    // SQLite's own functions.
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid()) {
        when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return when.isValid() ? regionalDateTimeText(when) : text;
}

QString decimalText(const QVariant& value)
{
    if (isNumeric(value)) {
        return regionalNumber(value.toDouble());
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    return ok ? regionalNumber(number) : value.toString();
}

QString oneLine(QString text)
{
    static const QRegularExpression kBreaks(QStringLiteral("\r\n|\r|\n"));
    return text.replace(kBreaks, QStringLiteral(" "));
}

}  // namespace

QString cellText(ValueKind kind, const QVariant& value)
{
    const QString text = fieldText(kind, value);
    return kind == ValueKind::Text ? oneLine(text) : text;
}

QString fieldText(ValueKind kind, const QVariant& value)
{
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    switch (kind) {
        case ValueKind::DateTime:
            return dateTimeText(value);
        case ValueKind::Decimal:
            return decimalText(value);
        case ValueKind::Integer:
            return isNumeric(value) ? QString::number(value.toLongLong()) : value.toString();
        case ValueKind::Text:
            break;
    }
    return value.toString();
}

ValueKind kindOfField(const QString& name, const QVariant& value)
{
    for (const HistoryGrid grid : {HistoryGrid::Outgoing, HistoryGrid::Incoming}) {
        for (const GridColumn& column : gridColumns(grid)) {
            if (name.compare(QLatin1String(column.field), Qt::CaseInsensitive) == 0) {
                return column.kind;
            }
        }
    }
    if (name.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0) {
        return ValueKind::Integer;
    }
    switch (value.typeId()) {
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return ValueKind::DateTime;
        case QMetaType::Double:
        case QMetaType::Float:
            return ValueKind::Decimal;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return ValueKind::Integer;
        default:
            return ValueKind::Text;
    }
}

}  // namespace zuvelo
