#pragma once

#include <QString>

namespace zuvelo {

// How many trailing characters of a number find it again: a national number without its
// country prefix.
inline constexpr qsizetype kNationalTailLength = 9;

// The phone number format test: at least 9 characters, each a digit or "+". No trimming.
bool platnecislo(const QString& cislo);

// The number without the "/", "\" and spaces that people write into it. No trimming.
QString withoutNumberSeparators(const QString& phone);

// The last nine characters of a number, which it is matched by in the history.
QString nationalTail(const QString& number);

}  // namespace zuvelo
