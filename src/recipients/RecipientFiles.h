#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zuvelo {

// One item of the recipient list as the list files keep it.
struct ListItem
{
    QString text;
    bool checked = false;

    bool operator==(const ListItem&) const = default;
};

// The recipient list file (".sez"): per item a check-mark byte, three reserved bytes, the text's
// length in bytes as a signed 32-bit little-endian number and the text in UTF-8; no header.
QByteArray encodeRecipientList(const QList<ListItem>& items);
// Reads records while at least 8 bytes remain. A length of 0 or less gives an empty text; a
// length beyond the end adds nothing, and reading goes on right after that record's head.
QList<ListItem> decodeRecipientList(const QByteArray& bytes);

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
