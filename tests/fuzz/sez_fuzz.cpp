// libFuzzer target: the recipient list file reader takes any bytes without a crash, and keeps
// no more text than the file held; the bounded reader reads whatever it takes as before.

#include "recipients/ListReader.h"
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
    using Outcome = zuvelo::ListReadResult::Outcome;
    const std::atomic<bool> cancel{false};
    const zuvelo::ListReadResult bounded =
        zuvelo::ListReader(zuvelo::ListFormat::Sez, 64).parse(bytes, cancel);
    if (bounded.outcome == Outcome::Read
            ? bounded.items != items
            : bounded.outcome != Outcome::NotText && bounded.outcome != Outcome::TooManyEntries) {
        std::abort();
    }
    if (bounded.outcome == Outcome::TooManyEntries && items.size() <= 64) {
        std::abort();
    }
    return 0;
}
