#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace zuvelo {

// Numbers as the user's regional settings show them: general format, up to 15 significant
// digits, the regional decimal separator and no thousands separator. The locale is QLocale()'s
// default, which tests pin with QLocale::setDefault.
QString regionalNumber(double value);
std::optional<double> parseRegionalNumber(const QString& text);

// A date and time in the regional short-date and long-time format, without the time-zone
// part that Qt's long time format carries.
QString regionalDateTimeText(const QDateTime& when);
QString regionalDateTimeText(const QDate& date, const QTime& time);

}  // namespace zuvelo
