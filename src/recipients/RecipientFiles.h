#pragma once

#include "recipients/SezFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zuvelo {

// The recipient text file (".txt"): one item a line, UTF-8 with a byte-order mark, CR LF.
QByteArray encodeRecipientText(const QStringList& texts);
// Read in the encoding its byte-order mark names, else UTF-8 when valid, else the ANSI code page;
// CR LF, LF and CR each end a line.
QStringList decodeRecipientText(const QByteArray& bytes);
// Whether an imported line comes checked: the part after its last "=" (all of it without one),
// trimmed, is a valid number.
bool importedChecked(const QString& line);

// A list file read whole; throws Error when it cannot be read or is too large to be one.
QByteArray readListFile(const QString& path);
// Written whole or not at all, replacing a file of that name; throws Error.
void writeListFile(const QString& path, const QByteArray& bytes);

}  // namespace zuvelo
