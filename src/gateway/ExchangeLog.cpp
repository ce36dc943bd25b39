#include "gateway/ExchangeLog.h"

#include "util/ExecutableNames.h"
#include "util/FileRoutines.h"
#include "util/PlainFile.h"
#include "util/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <cstdio>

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

void appendExchangeLog(const QDateTime& when, const QString& text)
{
    // One older file is kept, so the log never grows without bound.
    constexpr qint64 kRotateAt = 10 * 1024 * 1024;
    const QString path = programFolder() + kExchangeLog;
    const QFileInfo info(path);
    if (!info.isSymLink() && info.isFile() && info.size() >= kRotateAt) {
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    try {
        appendline(path, regionalDateTimeText(when) + QLatin1StringView("\r\n") + text);
    } catch (const NotPlainFile& refused) {
        // Whatever stands there is not ours to write through: the run goes on without a log.
        static bool told = false;
        if (!told) {
            told = true;
            std::fprintf(stderr, "zuvelo: %s\n", refused.what());
        }
    }
}

}  // namespace zuvelo
