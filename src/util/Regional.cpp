#include "util/Regional.h"

#include <QHash>
#include <QLocale>
#include <cmath>

namespace zuvelo {
namespace {

// Drops the "t" (time zone) fields of a Qt time format; quoted text stays as it is.
QString withoutTimeZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

}  // namespace

QString regionalDateTimeText(const QDateTime& when)
{
    return regionalDateTimeText(when.date(), when.time());
}

QString regionalDateTimeText(const QDate& date, const QTime& time)
{
    // Exports format a date and a time for every row: the formats are worked out once for each
    // locale, the date and the time apart with no time-zone lookup, and the texts of the days
    // and the times met are kept (a bounded number of them).
    constexpr qsizetype kRemembered = 100000;
    thread_local QLocale formatLocale = QLocale::c();
    thread_local QString dateFormat;
    thread_local QString timeFormat;
    thread_local QHash<qint64, QString> dates;
    thread_local QHash<int, QString> times;
    const QLocale locale;
    if (dateFormat.isEmpty() || locale != formatLocale) {
        formatLocale = locale;
        dateFormat = locale.dateFormat(QLocale::ShortFormat);
        timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
        dates.clear();
        times.clear();
    }
    if (dates.size() > kRemembered || times.size() > kRemembered) {
        dates.clear();
        times.clear();
    }
    auto day = dates.find(date.toJulianDay());
    if (day == dates.end()) {
        day = dates.insert(date.toJulianDay(), locale.toString(date, dateFormat));
    }
    auto moment = times.find(time.msecsSinceStartOfDay());
    if (moment == times.end()) {
        moment = times.insert(time.msecsSinceStartOfDay(), locale.toString(time, timeFormat));
    }
    return *day + QLatin1Char(' ') + *moment;
}

QString regionalNumber(double value)
{
    // Exports show numbers for every row: the locale with its options is made once for each
    // default locale.
    thread_local QLocale source = QLocale::c();
    thread_local QLocale locale = QLocale::c();
    thread_local bool made = false;
    if (const QLocale current; !made || current != source) {
        source = current;
        locale = current;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        made = true;
    }
    return locale.toString(value, 'g', 15);
}

std::optional<double> parseRegionalNumber(const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace zuvelo
