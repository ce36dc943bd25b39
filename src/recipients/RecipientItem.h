#pragma once

#include <QString>

namespace zuvelo {

// One entry of the recipient list: the name, " = " and the number, stored as that text.
QString makerecipientitem(const QString& name, const QString& phone);
// The text before the first "=", trimmed; the whole trimmed text without one.
QString extractname(const QString& seznamlbitem);
// The text after the last "=", trimmed; the whole trimmed text without one.
QString extractphone(const QString& seznamlbitem);
// Columns of the list after adding an item: (width / item length) * 0.1 + 1, whole numbers.
int recipientcolumns(int listWidth, int itemLength);

}  // namespace zuvelo
