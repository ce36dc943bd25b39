#pragma once

#include <QByteArray>
#include <QString>

namespace zuvelo {

// Text read from a file: a byte-order mark selects UTF-8 or UTF-16; without one, bytes that are
// valid UTF-8 are UTF-8, anything else is the Czech ANSI code page (Windows-1250).
QString decodeText(const QByteArray& bytes);

// UTF-8 with an optional byte-order mark dropped.
QString decodeUtf8(const QByteArray& bytes);

// UTF-8 with a byte-order mark, each line ended by CR LF.
QByteArray encodeLinesWithBom(const QStringList& lines);

QString decodeWindows1250(const QByteArray& bytes);

}  // namespace zuvelo
