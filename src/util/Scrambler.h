#pragma once

#include <QLatin1StringView>
#include <QString>

namespace zuvelo {

// The key the settings file is scrambled under; the host product scrambles its connection
// file under the same key.
inline constexpr QLatin1StringView kScrambleKey{
    "Vecer jsme sli kolem reky a tam videli sest husi."};

// MD5 of the text's characters taken as single bytes (Latin-1), as 32 upper-case hex digits.
QString md5hex(const QString& text);

// Digits shifted by 5 and ASCII letters by 13; every other character stays. Its own inverse.
QString rotatetext(const QString& text);

// Keyed substitution over the printable ASCII characters (32..126), position by position.
// Other characters pass unchanged but still use up their key-stream position, so the result
// always has the length of the text. Decoding with the same key gives the text back.
QString scrambletext(const QString& text, const QString& key, bool encode);

}  // namespace zuvelo
