/*
 * Tests, cleans and shortens phone number text: a format check, removal of separators, and the
 * trailing part used for matching.
 */
#include "util/PhoneNumber.h"

namespace zuvelo {

bool platnecislo(const QString& cislo)
{
    if (cislo.size() < 9) {
        return false;
    }
    for (const QChar c : cislo) {
        // A "+" may stand anywhere and more than once: "+420+12345" passes.
        if (c != QLatin1Char('+') && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            return false;
        }
    }
    return true;
}

QString withoutNumberSeparators(const QString& phone)
{
    QString number = phone;
    number.remove(QLatin1Char('/'));
    number.remove(QLatin1Char('\\'));
    number.remove(QLatin1Char(' '));
    return number;
}

QString nationalTail(const QString& number)
{
    // A number shorter than nine characters comes back whole.
    return number.right(kNationalTailLength);
}

}  // namespace zuvelo
