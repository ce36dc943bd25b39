// libFuzzer target: the recipient list file reader takes any bytes without a crash, and keeps
// no more text than the file held.

#include "recipients/SezFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<zuvelo::ListItem> items = zuvelo::decodeRecipientList(bytes);
    qsizetype characters = 0;
    for (const zuvelo::ListItem& item : items) {
        characters += item.text.size();
    }
    if (items.size() > bytes.size() / 8 || characters > bytes.size()) {
        std::abort();
    }
    // What was read writes back to bytes that read the same.
    if (zuvelo::decodeRecipientList(zuvelo::encodeRecipientList(items)) != items) {
        std::abort();
    }
    return 0;
}
