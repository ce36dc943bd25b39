/*
 * Reads one connection-string value at the caller's index and leaves the index at the next key, so
 * repeated calls walk the whole string.
 */
#include "store/ConnectionValue.h"

namespace zuvelo {

QString readConnectionValue(const QString& text, qsizetype& i, QChar open, QChar close)
{
    const qsizetype n = text.size();
    QString value;
    if (i < n && text.at(i) == open) {
        ++i;
        while (i < n) {
            if (text.at(i) == close) {
                // A doubled close mark is one literal character: with ' as both marks, 'it''s'
                // gives it's.
                if (i + 1 < n && text.at(i + 1) == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += text.at(i++);
        }
        // Whatever follows the closing mark up to ";" is not part of the value.
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        i = end < 0 ? n : end + 1;
        return value;
    }
    const qsizetype end = text.indexOf(QLatin1Char(';'), i);
    // Only unquoted values lose surrounding blanks.
    value = text.mid(i, end < 0 ? n - i : end - i).trimmed();
    i = end < 0 ? n : end + 1;
    return value;
}

}  // namespace zuvelo
