/*
 * Thin QString wrappers for counting and splitting, keeping the empty pieces between adjacent
 * separators.
 */
#include "util/TextSplit.h"

namespace zuvelo {

int countchar(const QString& text, QChar ch)
{
    return static_cast<int>(text.count(ch));
}

Tparsedstring splittext(QChar separator, const QString& text)
{
    return text.split(separator, Qt::KeepEmptyParts);
}

}  // namespace zuvelo
