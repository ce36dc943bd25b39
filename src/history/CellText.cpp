/*
 * Turns a history value into the text a grid cell or an export shows, choosing the format by the
 * column's kind. fieldText reads date-times as typed QDateTime or QDate values or as ISO text,
 * decimals as numbers or as text with a dot, and whole numbers as numbers; a value it cannot read
 * comes back as its own text. cellText differs from fieldText only in folding a text column's line
 * breaks into spaces. kindOfField picks the kind: first by the designed fields of both grids, then
 * by the name "id", then by the value's type.
 */
#include "history/CellText.h"

#include "util/NumericValue.h"
#include "util/Regional.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <optional>
#include <utility>

namespace zuvelo {
namespace {

// The digits of text[from, from + count) as a number; -1 when one is not a digit.
int digits(const QString& text, qsizetype from, qsizetype count)
{
    // The caller keeps from + count within the text, since at() is not range-checked here;
    // isoDateTime checks the length first. Example: "0930" read from 0 with count 4 gives 930.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "yyyy-MM-ddTHH:mm:ss[.zzz]" (or with a space): its date and time of day.
std::optional<std::pair<QDate, QTime>> isoDateTime(const QString& text)
{
    // The length is checked before any at() call, so every fixed position from 0 to 18 exists.
    if (text.size() < 19 || (text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' ')) ||
        text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':')) {
        return std::nullopt;
    }
    int msec = 0;
    // Only exactly three fractional digits are taken: ".5" (21 characters) is refused, and
    // dateTimeText then shows the raw text.
    if (text.size() > 19) {
        if (text.size() != 23 || text.at(19) != QLatin1Char('.') ||
            (msec = digits(text, 20, 3)) < 0) {
            return std::nullopt;
        }
    }
    // A month, day, hour, minute or second that is not all digits comes back as -1, which QDate or
    // QTime rejects as invalid, just as it rejects an out-of-range value such as month 13.
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2), msec);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return std::make_pair(date, time);
}

QString dateTimeText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime) {
        return regionalDateTimeText(value.toDateTime());
    }
    if (value.typeId() == QMetaType::QDate) {
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    }
    // Text that is not ISO is returned trimmed, not as stored.
    const QString text = value.toString().trimmed();
    // Stored as ISO text of the local time: with "T" when bound by the program, with a space
    // when written by SQLite's own functions. Read as a date and a time of day, no zone needed.
    if (const auto moment = isoDateTime(text)) {
        return regionalDateTimeText(moment->first, moment->second);
    }
    return text;
}

QString decimalText(const QVariant& value)
{
    if (isNumericValue(value)) {
        return regionalNumber(value.toDouble());
    }
    bool ok = false;
    // Text is read in the C locale, so "12.5" becomes 12.5 shown with the regional separator;
    // unreadable text comes back untrimmed.
    const double number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
    return ok ? regionalNumber(number) : value.toString();
}

QString oneLine(QString text)
{
    // "\r\n" comes first in the alternation, so a CR LF pair becomes one space, not two.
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
    // NULL and invalid values give empty text for every kind.
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    switch (kind) {
        case ValueKind::DateTime:
            return dateTimeText(value);
        case ValueKind::Decimal:
            return decimalText(value);
        case ValueKind::Integer:
            return isNumericValue(value) ? QString::number(value.toLongLong()) : value.toString();
        case ValueKind::Text:
            break;
    }
    return value.toString();
}

ValueKind kindOfField(const QString& name, const QVariant& value)
{
    // The name is compared case-insensitively, outgoing columns first.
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
    // A null QVariant() has none of these types, so a column that is unknown by name and has no
    // value is Text.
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
