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

// The same text with its line breaks kept, as the exports, the console and the view files
// write it.
QString fieldText(ValueKind kind, const QVariant& value);

// How a column of a query is shown: the history's date, decimal and whole-number columns by
// name, any other column by the type of its value.
ValueKind kindOfField(const QString& name, const QVariant& value);

}  // namespace zuvelo
