// libFuzzer target: the recipient text file of any bytes imports without a crash; each line is
// checked only when its number is valid, and the lines export to a file that imports the same;
// the bounded reader reads whatever it takes as before.

#include "FuzzSupport.h"
#include "recipients/ListReader.h"
#include "recipients/RecipientFiles.h"
#include "recipients/RecipientItem.h"

using namespace zuvelo;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::rawBytes(data, size);
    const QStringList lines = decodeRecipientText(bytes);
    // No line is made from nothing: each but the last ended with a break of at least one byte.
    FUZZ_CHECK(lines.size() <= bytes.size());

    bool encodable = true;
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')));
        if (importedChecked(line)) {
            const QString phone = extractphone(line);
            FUZZ_CHECK(phone.size() >= 9 && line.contains(phone));
            for (const QChar c : phone) {
                FUZZ_CHECK(c == QLatin1Char('+') ||
                           (c >= QLatin1Char('0') && c <= QLatin1Char('9')));
            }
        }
        (void)extractname(line);
        encodable = encodable && line.isValidUtf16();
    }
    // A lone surrogate (from a UTF-16 file) has no UTF-8 form; everything else comes back, but
    // for byte-order marks doubled at the start, which reading drops as the decoders do.
    if (encodable) {
        QStringList written = lines;
        if (!written.isEmpty()) {
            while (written.first().startsWith(QChar(QChar::ByteOrderMark))) {
                written.first().remove(0, 1);
            }
        }
        FUZZ_CHECK(decodeRecipientText(encodeRecipientText(written)) == written);
    }

    const std::atomic<bool> cancel{false};
    const ListReadResult bounded = ListReader(ListFormat::Text, 64).parse(bytes, cancel);
    switch (bounded.outcome) {
        case ListReadResult::Outcome::Read:
            FUZZ_CHECK(bounded.items.size() == lines.size());
            for (qsizetype i = 0; i < lines.size(); ++i) {
                FUZZ_CHECK(bounded.items[i].text == lines[i]);
                FUZZ_CHECK(bounded.items[i].checked == importedChecked(lines[i]));
            }
            break;
        case ListReadResult::Outcome::TooManyEntries:
            FUZZ_CHECK(lines.size() > 64);
            break;
        default:
            FUZZ_CHECK(bounded.outcome == ListReadResult::Outcome::NotText);
    }
    return 0;
}
