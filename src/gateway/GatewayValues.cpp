#include "gateway/GatewayValues.h"

#include "util/Error.h"
#include "util/Regional.h"

#include <QLocale>

namespace zuvelo {
namespace {

// A piece of the stamp as a whole number; -1 when it is empty or holds anything but digits.
int stampPiece(const QString& s, qsizetype from, qsizetype length)
{
    const QString piece = s.mid(from, length);
    if (piece.size() != length) {
        return -1;
    }
    int value = 0;
    for (const QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return -1;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

QDateTime caszbrany(const QString& s)
{
    const int year = stampPiece(s, 0, 4);
    const int month = stampPiece(s, 4, 2);
    const int day = stampPiece(s, 6, 2);
    const int hour = stampPiece(s, 8, 2);
    const int minute = stampPiece(s, 10, 2);
    const int second = stampPiece(s, 12, 2);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, 0);
    if (year < 1 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 ||
        !date.isValid() || !time.isValid()) {
        throw Error(QStringLiteral("\"%1\" is not a valid date and time.").arg(s));
    }
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid()) {
        return local;
    }
    // A time in the gap where the clocks go forward names a valid moment: read it with the
    // offset in force just before the gap (02:30 becomes 03:30 summer time).
    const QDateTime naive(date, time, Qt::UTC);
    for (int hours = 1; hours <= 3; ++hours) {
        const QDateTime earlier = naive.addSecs(-3600 * hours);
        const QDateTime before(earlier.date(), earlier.time(), Qt::LocalTime);
        if (before.isValid()) {
            return naive.addSecs(-before.offsetFromUtc()).toLocalTime();
        }
    }
    return local;
}

QString narodnifloatstring(const QString& zdroj)
{
    const QString separator = QLocale().decimalPoint();
    QString text = zdroj;
    text.replace(QLatin1Char(','), separator);
    text.replace(QLatin1Char('.'), separator);
    return text;
}

double nodevaluetofloat(const QString& nodeval)
{
    const std::optional<double> value = parseRegionalNumber(narodnifloatstring(nodeval));
    if (!value) {
        throw Error(QStringLiteral("\"%1\" is not a valid floating point value.").arg(nodeval));
    }
    return *value;
}

}  // namespace zuvelo
