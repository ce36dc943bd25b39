#pragma once

#include <QDateTime>
#include <QString>

namespace zuvelo {

// A gateway time stamp (14 digits, local time, YYYYMMDDhhmmss) as a local date-time with 0
// milliseconds; characters after the 14th are ignored. Throws Error when a piece is missing,
// is not a number, or the date or time does not exist.
QDateTime caszbrany(const QString& s);

// A decimal number written by the gateway or shown in a value label: "," and "." both stand
// for the regional decimal separator. Throws Error on empty text or text that is no number.
double nodevaluetofloat(const QString& nodeval);

// The same number as display text: "," and "." replaced by the regional decimal separator.
QString narodnifloatstring(const QString& zdroj);

}  // namespace zuvelo
