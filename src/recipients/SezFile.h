#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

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

}  // namespace zuvelo
