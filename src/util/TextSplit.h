#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace zuvelo {

using Tparsedstring = QStringList;

// How many characters of the text equal ch.
int countchar(const QString& text, QChar ch);

// countchar(text, separator) + 1 pieces: the text before each separator and the rest after the
// last one (empty when the text ends with the separator). "" gives one empty piece.
Tparsedstring splittext(QChar separator, const QString& text);

}  // namespace zuvelo
