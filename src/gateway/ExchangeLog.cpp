#include "gateway/ExchangeLog.h"

#include "util/ExecutableNames.h"
#include "util/FileRoutines.h"
#include "util/ProgramFolder.h"

#include <QLocale>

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
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    return locale.toString(when, format);
}

void appendExchangeLog(const QDateTime& when, const QString& text)
{
    appendline(programFolder() + kExchangeLog,
               regionalDateTimeText(when) + QLatin1StringView("\r\n") + text);
}

}  // namespace zuvelo
