/*
 * Reads a recipient list file whole and parses it either as .sez records or as lines of text,
 * giving items only when every step succeeds. read loads the bytes through readWholeFile and
 * reports that stage as the first 800 permille of progress. It then hands the bytes to parse,
 * which picks parseSez or parseText by the reader's format and maps their done-of-total onto the
 * last 200. Both parsers look at the cancel flag and report progress once per 4096 items. On
 * cancel, on too many items, or on bytes that are not text, they refuse with an empty result.
 */
#include "recipients/ListReader.h"

#include "recipients/RecipientFiles.h"
#include "util/BoundedFile.h"
#include "util/TextCodec.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace zuvelo {
namespace {

using Outcome = ListReadResult::Outcome;

// Bytes of one .sez record head: the check-mark byte, three skipped bytes, and a 32-bit length at
// offset 4.
constexpr qsizetype kHead = 8;
// How often a parse looks at the cancel flag and reports progress.
constexpr int kCheckEvery = 4096;
// The read of the bytes weighs this much of the whole, the parse the rest.
constexpr int kReadShare = 800;

// A result with the given outcome and no items, so any refusal drops whatever was parsed before
// it.
ListReadResult refused(Outcome outcome)
{
    ListReadResult result;
    result.outcome = outcome;
    return result;
}

// UTF-8 that the decoder takes without an error, holding no NUL.
std::optional<QString> strictUtf8(const char* bytes, qsizetype size)
{
    // A NUL anywhere refuses the text, even though it is valid UTF-8.
    if (std::memchr(bytes, 0, static_cast<size_t>(size)) != nullptr) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes, size));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// UTF-16 of whole code units with every surrogate paired.
std::optional<QString> strictUtf16(QByteArrayView bytes, QStringDecoder::Encoding encoding)
{
    // An odd count leaves half a code unit, so the bytes are refused before decoding.
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // isValidUtf16 catches unpaired surrogates, which decode as code units but are no text.
    if (decoder.hasError() || !text.isValidUtf16()) {
        return std::nullopt;
    }
    return text;
}

// Windows-1250 leaves five bytes undefined; text in that code page never holds them.
bool isWindows1250(const QByteArray& bytes)
{
    for (const char c : bytes) {
        switch (static_cast<unsigned char>(c)) {
            case 0x81:
            case 0x83:
            case 0x88:
            case 0x90:
            case 0x98:
                return false;
            default:
                break;
        }
    }
    return true;
}

// The text of a list file in the first reading that takes its bytes as text: the encoding its
// byte-order mark names, else UTF-8, else the ANSI code page. Nothing when none does.
std::optional<QString> decodeListText(const QByteArray& bytes)
{
    std::optional<QString> text;
    // The byte-order mark is cut off before decoding, so it never reaches the first item.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = strictUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = strictUtf16(QByteArrayView(bytes).sliced(2), QStringDecoder::Utf16LE);
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = strictUtf16(QByteArrayView(bytes).sliced(2), QStringDecoder::Utf16BE);
    } else {
        text = strictUtf8(bytes.constData(), bytes.size());
        // Bytes that fail strict UTF-8 fall back to Windows-1250 only when none of its undefined
        // bytes occurs. Otherwise the result stays empty and the file counts as not text.
        if (!text && isWindows1250(bytes)) {
            text = decodeWindows1250(bytes);
        }
    }
    // This check is needed because the UTF-16 and Windows-1250 readings, unlike strictUtf8, let a
    // NUL through.
    if (text && text->contains(QChar(0))) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

ListReader::ListReader(ListFormat format, int maxEntries, qint64 maxBytes)
    : m_format(format), m_maxEntries(maxEntries), m_maxBytes(maxBytes)
{}

ListReadResult ListReader::read(const QString& path, const std::atomic<bool>& cancel,
                                const Progress& progress) const
{
    // shown starts below 0 so the first report, even of 0, goes out. After that, report passes on
    // only values larger than the last, so the bar never steps back.
    int shown = -1;
    const auto report = [&](int permille) {
        if (progress && permille > shown) {
            shown = permille;
            progress(permille);
        }
    };
    std::optional<QByteArray> bytes;
    try {
        bytes = readWholeFile(path, m_maxBytes, [&](qint64 done, qint64 size) {
            // Maps the read onto 0 to kReadShare: 4 MiB done of 16 MiB gives 4 * 800 / 16 = 200.
            // An empty file counts as fully read.
            report(size > 0 ? static_cast<int>(done * kReadShare / size) : kReadShare);
            return !cancel.load(std::memory_order_relaxed);
        });
    } catch (const FileTooLarge&) {
        return refused(Outcome::TooLarge);
    } catch (const Error& error) {
        ListReadResult result = refused(Outcome::Failed);
        result.failure = error.text();
        return result;
    }
    // Both a missing result and a cancel set after the last block end as Cancelled, never as a
    // partial parse.
    if (!bytes || cancel.load(std::memory_order_relaxed)) {
        return refused(Outcome::Cancelled);
    }
    report(kReadShare);
    return parse(*bytes, cancel,
                 [&](int permille) { report(kReadShare + permille * (1000 - kReadShare) / 1000); });
}

ListReadResult ListReader::parse(const QByteArray& bytes, const std::atomic<bool>& cancel,
                                 const Progress& progress) const
{
    // Checked again here because parse can be called directly, with bytes that never went through
    // readWholeFile's limit.
    if (bytes.size() > m_maxBytes) {
        return refused(Outcome::TooLarge);
    }
    const Advance advance = [&](qsizetype done, qsizetype total) {
        if (progress) {
            progress(total > 0 ? static_cast<int>(qint64(done) * 1000 / total) : 1000);
        }
    };
    ListReadResult result = m_format == ListFormat::Sez ? parseSez(bytes, cancel, advance)
                                                        : parseText(bytes, cancel, advance);
    if (result.outcome == Outcome::Read) {
        // Reports 1000 only on success; a refused parse leaves the bar where it stopped.
        advance(1, 1);
    }
    return result;
}

ListReadResult ListReader::parseSez(const QByteArray& bytes, const std::atomic<bool>& cancel,
                                    const Advance& advance) const
{
    ListReadResult result;
    qsizetype at = 0;
    while (bytes.size() - at >= kHead) {
        // This runs on every pass while the item count sits on a multiple of kCheckEvery, such as
        // before the first item.
        if (result.items.size() % kCheckEvery == 0) {
            if (cancel.load(std::memory_order_relaxed)) {
                return refused(Outcome::Cancelled);
            }
            advance(at, bytes.size());
        }
        // Any nonzero first byte means checked; bytes 1 to 3 are not looked at.
        const bool checked = bytes.at(at) != 0;
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
        at += kHead;
        // The length field is signed, so a negative length passes this test and is read below as
        // an empty item. Only a positive length past the end is skipped, and reading resumes right
        // after that record's head.
        if (length > 0 && bytes.size() - at < length) {
            continue;  // a length beyond the end adds nothing
        }
        // Tested just before an item would be added, so exactly m_maxEntries items are accepted:
        // with a limit of 2, the third record refuses the whole file.
        if (result.items.size() == m_maxEntries) {
            return refused(Outcome::TooManyEntries);
        }
        if (length <= 0) {
            result.items.append({QString(), checked});
            continue;
        }
        // Unlike decodeRecipientList, a record holding a NUL or bad UTF-8 refuses the whole file
        // instead of being decoded loosely.
        std::optional<QString> text = strictUtf8(bytes.constData() + at, length);
        if (!text) {
            return refused(Outcome::NotText);
        }
        result.items.append({std::move(*text), checked});
        at += length;
    }
    // Fewer than kHead trailing bytes are ignored.
    return result;
}

ListReadResult ListReader::parseText(const QByteArray& bytes, const std::atomic<bool>& cancel,
                                     const Advance& advance) const
{
    const std::optional<QString> decoded = decodeListText(bytes);
    if (!decoded) {
        return refused(Outcome::NotText);
    }
    const QString& text = *decoded;
    ListReadResult result;
    const auto add = [&](qsizetype from, qsizetype to) {
        // Progress here counts decoded characters, not bytes, against the text's length.
        if (result.items.size() % kCheckEvery == 0) {
            if (cancel.load(std::memory_order_relaxed)) {
                result = refused(Outcome::Cancelled);
                return false;
            }
            advance(from, text.size());
        }
        // Same limit rule as in parseSez: the item past m_maxEntries fails, and the refused result
        // replaces everything collected so far.
        if (result.items.size() == m_maxEntries) {
            result = refused(Outcome::TooManyEntries);
            return false;
        }
        const QString line = text.sliced(from, to - from);
        // Each line's check mark comes from whether importedChecked finds a valid number in it.
        result.items.append({line, importedChecked(line)});
        return true;
    };
    // CR LF, LF and CR each end a line; the break after the last line starts none.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            continue;
        }
        if (!add(start, i)) {
            return result;
        }
        // A CR directly followed by an LF is one break, and the LF is skipped so it does not end
        // an empty line. Tracing "a\r\nb\n": "a" ends at the CR, the LF is skipped, "b" ends at
        // the final LF, and nothing follows.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        start = i + 1;
    }
    // Adds a last line that has no break after it; a text that ends on a break, or an empty text,
    // adds none.
    if (start < text.size() && !add(start, text.size())) {
        return result;
    }
    return result;
}

}  // namespace zuvelo
