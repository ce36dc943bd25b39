#pragma once

#include "history/GridColumns.h"

#include <QString>
#include <QVariant>

namespace zuvelo {

// A grid cell's text in the user's regional format: date-times as the regional short date and
// long time, decimals with the regional separator, NULL as nothing. The local file hands
// date-times and decimals back as text, a host database as typed values; both read the same.
// Line breaks of a text show as spaces, so that a row stays one line high.
QString cellText(ValueKind kind, const QVariant& value);

}  // namespace zuvelo
