/*
 * Builds the "name = number" text of a recipient entry, splits it apart again, and sizes the
 * list's columns.
 */
#include "recipients/RecipientItem.h"

#include "util/Trim.h"

namespace zuvelo {

QString makerecipientitem(const QString& name, const QString& phone)
{
    return name + QStringLiteral(" = ") + phone;
}

QString extractname(const QString& seznamlbitem)
{
    const qsizetype eq = seznamlbitem.indexOf(QLatin1Char('='));
    return trimControls(eq < 0 ? seznamlbitem : seznamlbitem.left(eq));
}

QString extractphone(const QString& seznamlbitem)
{
    const qsizetype eq = seznamlbitem.lastIndexOf(QLatin1Char('='));
    // Splits on the last "=" where extractname uses the first, so "a = b = 1" gives "a" and "1".
    return trimControls(eq < 0 ? seznamlbitem : seznamlbitem.mid(eq + 1));
}

int recipientcolumns(int listWidth, int itemLength)
{
    if (itemLength <= 0) {
        return 1;
    }
    // With width 500 and item length 20: 500 / 20 = 25, times 0.1 is 2.5, cut to 2, plus 1 gives
    // 3.
    return static_cast<int>((listWidth / itemLength) * 0.1) + 1;
}

}  // namespace zuvelo
