/*
 * Writes and reads the .sez record layout. Each item becomes an 8-byte head followed by its UTF-8
 * text, and decoding walks the same heads without ever failing.
 */
#include "recipients/SezFile.h"

#include <QtEndian>

namespace zuvelo {
namespace {

constexpr qsizetype kHead = 8;

}  // namespace

QByteArray encodeRecipientList(const QList<ListItem>& items)
{
    QByteArray bytes;
    for (const ListItem& item : items) {
        const QByteArray text = item.text.toUtf8();
        // The check mark goes in byte 0. Bytes 1 to 7 start at zero, and the next line writes the
        // length into bytes 4 to 7.
        char head[kHead] = {item.checked ? '\1' : '\0', 0, 0, 0};
        qToLittleEndian<qint32>(static_cast<qint32>(text.size()), head + 4);
        bytes.append(head, kHead);
        bytes.append(text);
    }
    return bytes;
}

QList<ListItem> decodeRecipientList(const QByteArray& bytes)
{
    QList<ListItem> items;
    qsizetype at = 0;
    while (bytes.size() - at >= kHead) {
        const bool checked = bytes.at(at) != 0;
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
        at += kHead;
        if (length <= 0) {
            items.append({QString(), checked});
        } else if (bytes.size() - at >= length) {
            // fromUtf8 decodes loosely, so bad bytes still give an item.
            items.append({QString::fromUtf8(bytes.constData() + at, length), checked});
            at += length;
        }
    }
    return items;
}

}  // namespace zuvelo
