// The recipient list files: the ".sez" records with their reading rule, and the text files;
// the bounded reader that refuses what is no list and stops at its limits.

#include "common/TestFolder.h"
#include "recipients/ListLoad.h"
#include "recipients/ListReader.h"
#include "recipients/RecipientFiles.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QThread>
#include <QTimer>
#include <functional>

namespace zuvelo {
namespace {

// Builds one ".sez" record by hand: an 8-byte head with the check byte at 0, zeros at 1–3 and the
// length little-endian at 4–7, followed by the text. The length need not match the text, so
// malformed records can be made.
QByteArray record(char check, qint32 length, const QByteArray& text)
{
    QByteArray head(8, '\0');
    head[0] = check;
    for (int i = 0; i < 4; ++i) {
        head[4 + i] = static_cast<char>((static_cast<quint32>(length) >> (8 * i)) & 0xFF);
    }
    return head + text;
}

TEST(RecipientListFile, ItemsAndCheckMarksSurviveASaveAndALoad)
{
    const QList<ListItem> items = {
        {"Jan Novák = 601234567", true}, {"Žofie = 777000001", false}, {" = 12", true}};
    const QByteArray bytes = encodeRecipientList(items);
    // The first item's 21 characters take 22 bytes in UTF-8, so the head holds check 1 and length
    // 0x16.
    EXPECT_EQ(bytes.left(8), QByteArray("\x01\0\0\0\x16\0\0\0", 8));  // "á" takes two bytes
    EXPECT_EQ(decodeRecipientList(bytes), items);
    // Empty input decodes to no items.
    EXPECT_TRUE(decodeRecipientList(QByteArray()).isEmpty());
}

TEST(RecipientListFile, ReadingRuleForOddRecords)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        QList<ListItem> items;
    } rows[] = {
        {"AnyNonZeroByteChecks", record('\x7f', 3, "abc"), {{"abc", true}}},
        {"ZeroAndNegativeLengthsGiveEmptyItems",
         record(0, 0, "") + record(1, -5, "") + record(0, 1, "x"),
         {{"", false}, {"", true}, {"x", false}}},
        // A length beyond the end adds nothing; reading goes on right after the head.
        {"LengthBeyondTheEnd", record(1, 100, "") + record(0, 2, "ok"), {{"ok", false}}},
        {"AClaimOfTwoGigabytes", record(1, 0x7fffffff, "zbytek"), {}},
        {"LastRecordClaimsMoreThanRemains",
         record(0, 2, "ok") + record(1, 50, "kus"),
         {{"ok", false}}},
        {"TailShorterThanAHead", record(1, 1, "a") + QByteArray("\x01\x02\x03", 3), {{"a", true}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeRecipientList(row.bytes), row.items);
    }
}

TEST(RecipientListFile, RandomBytesEndWithoutACrash)
{
    QRandomGenerator random(20261213);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(static_cast<int>(random.bounded(4096)), '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(random.bounded(256));
        }
        const QList<ListItem> items = decodeRecipientList(bytes);
        // Every item needs at least an 8-byte head, so the count cannot exceed the byte count
        // divided by 8.
        EXPECT_LE(items.size(), bytes.size() / 8);
    }
}

TEST(RecipientTextFile, LinesInEveryEncodingAndLineEnd)
{
    // Both encoders write their byte-order mark, which is what tells the decoder the input is
    // UTF-16.
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const struct
    {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } rows[] = {
        {"WrittenByTheExport",
         encodeRecipientText({"Jan Novák = 601234567", "", "x"}),
         {"Jan Novák = 601234567", "", "x"}},
        {"Utf16LeWithItsMark", utf16le(QStringLiteral("Žofie = 1\r\n2")), {"Žofie = 1", "2"}},
        {"Utf16BeWithItsMark", utf16be(QStringLiteral("Žofie = 1\n2")), {"Žofie = 1", "2"}},
        {"InvalidUtf8ReadAsAnsi", QByteArray("\xC3\x28\r\n"), {QStringLiteral("Ă(")}},
        {"NoMarkAnsi", QByteArray("\x8Elu\x9Dou\xE8k\xFD\n"), {"Žluťoučký"}},
        {"MixedLineEnds", QByteArray("a\rb\nc\r\nd"), {"a", "b", "c", "d"}},
        {"NulBytes", QByteArray("a\0b\r\n", 5), {QString::fromLatin1("a\0b", 3)}},
        {"Empty", QByteArray(), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeRecipientText(row.bytes), row.lines);
    }
    // The export writes a UTF-8 mark first and ends every line with CR LF.
    EXPECT_TRUE(encodeRecipientText({"a"}).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(encodeRecipientText({"a"}).endsWith("a\r\n"));
}

TEST(RecipientTextFile, ImportedLinesAreCheckedByTheirNumber)
{
    const struct
    {
        const char* line;
        bool checked;
    } rows[] = {
        {"Jan = 601234567", true},        {"601234567", true}, {"Jan = 60123456", false},
        {"a = b = +420601234567 ", true}, {"", false},         {"Jan = 601 234 567", false},
    };
    for (const auto& row : rows) {
        // A line is checked only when its number part is a whole valid number; spaces inside the
        // digits or an empty line leave it unchecked.
        EXPECT_EQ(importedChecked(QString::fromUtf8(row.line)), row.checked) << row.line;
    }
}

using Outcome = ListReadResult::Outcome;

// n lines "Jméno i = 601234567", the number valid, each ended by CR LF but the last when asked.
QByteArray textLines(int n, bool lastEnded = true)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        bytes += QStringLiteral("Jméno %1 = 601234567").arg(i).toUtf8();
        if (lastEnded || i + 1 < n) {
            bytes += "\r\n";
        }
    }
    return bytes;
}

// Alternates check bytes 0 and 1, so the items come out unchecked and checked in turn.
QByteArray sezRecords(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        const QByteArray text = QStringLiteral("Jméno %1 = 601234567").arg(i).toUtf8();
        bytes += record(static_cast<char>(i % 2), static_cast<qint32>(text.size()), text);
    }
    return bytes;
}

// What a list of exactly the size limit looks like: 65,536 items of 256 bytes each.
QByteArray sezOfBytes(qint64 size)
{
    // A 248-byte text plus its 8-byte head makes exactly 256 bytes per record, so for a multiple
    // of 256 the result is exactly `size` bytes.
    const QByteArray text(256 - 8, 'a');
    QByteArray bytes;
    while (bytes.size() < size) {
        bytes += record(1, static_cast<qint32>(text.size()), text);
    }
    return bytes;
}

QByteArray textOfBytes(qint64 size)
{
    // 254 digits plus CR LF make 256 bytes per line.
    const QByteArray line = QByteArray(256 - 2, '7') + "\r\n";
    QByteArray bytes;
    while (bytes.size() < size) {
        bytes += line;
    }
    return bytes;
}

// The opening of an executable: what a renamed program file holds.
QByteArray executableOpening()
{
    // Reads up to 1 MiB of the running test binary as a sample of non-list input; a failed open
    // gives empty bytes.
    QFile self(QCoreApplication::applicationFilePath());
    return self.open(QIODevice::ReadOnly) ? self.read(1024 * 1024) : QByteArray();
}

// How the program read a list before it was bounded; a list it still takes reads the same.
QList<ListItem> unboundedReading(ListFormat format, const QByteArray& bytes)
{
    // Reference reading: the unbounded decoders, with text lines checked by `importedChecked`; a
    // file the bounded reader accepts must give the same items.
    if (format == ListFormat::Sez) {
        return decodeRecipientList(bytes);
    }
    QList<ListItem> items;
    for (const QString& line : decodeRecipientText(bytes)) {
        items.append({line, importedChecked(line)});
    }
    return items;
}

struct ReadCase
{
    const char* name;
    ListFormat format;
    std::function<QByteArray()> bytes;
    Outcome outcome;
    // Only a `Read` outcome compares items; other outcomes must leave the item list empty.
    qsizetype items = -1;  // when read: how many; -1 leaves it to the comparison alone
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.name;
}

class ListReading : public ::testing::TestWithParam<ReadCase>
{
protected:
    test::TestFolder folder;
};

// Every case is read from a real file, so the size is judged where the reader judges it.
TEST_P(ListReading, RefusesWhatIsNoListAndReadsEveryListAsBefore)
{
    const ReadCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    // Writing to disk lets the reader apply its size limit to the file itself.
    folder.write("seznam", bytes);
    // Never set here, so a case can end only by its content; the progress callback is ignored.
    const std::atomic<bool> cancel{false};
    const ListReadResult result =
        ListReader(c.format).read(folder.file("seznam"), cancel, [](int) {});
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == Outcome::Read) {
        // The items must equal the unbounded reading, check marks included.
        EXPECT_EQ(result.items, unboundedReading(c.format, bytes));
        if (c.items >= 0) {
            EXPECT_EQ(result.items.size(), c.items);
        }
    } else {
        EXPECT_TRUE(result.items.isEmpty());
    }
}

QStringEncoder utf16(QStringEncoder::Encoding encoding)
{
    // The byte-order mark is what lets the decoder see UTF-16.
    return QStringEncoder(encoding, QStringEncoder::Flag::WriteBom);
}

constexpr int kLimit = ListReader::kMaxEntries;
constexpr qint64 kSize = ListReader::kMaxBytes;

INSTANTIATE_TEST_SUITE_P(
    Cases, ListReading,
    ::testing::Values(
        // Lists the program takes.
        ReadCase{"SezSaved", ListFormat::Sez,
                 [] {
                     return encodeRecipientList({{"Jan Novák = 601", true}, {"Ž", false}});
                 },
                 Outcome::Read, 2},
        ReadCase{"SezOddRecords", ListFormat::Sez,
                 [] {
                     // Five parts: two empty items, an overlong record that adds nothing, "ok",
                     // and two bytes too short for a head, which gives three items.
                     return record(0, 0, "") + record(1, -5, "") + record(1, 100, "") +
                            record(0, 2, "ok") + QByteArray("\1\2", 2);
                 },
                 Outcome::Read, 3},
        ReadCase{"SezEmpty", ListFormat::Sez, [] { return QByteArray(); }, Outcome::Read, 0},
        ReadCase{"SezAtEntryLimit", ListFormat::Sez, [] { return sezRecords(kLimit); },
                 Outcome::Read, kLimit},
        ReadCase{"SezAtSizeLimit", ListFormat::Sez, [] { return sezOfBytes(kSize); }, Outcome::Read,
                 kSize / 256},
        ReadCase{"TextExported", ListFormat::Text,
                 [] {
                     return encodeRecipientText({"Jan Novák = 601234567", "", "x"});
                 },
                 Outcome::Read, 3},
        ReadCase{"TextUtf16Le", ListFormat::Text,
                 []() -> QByteArray {
                     return utf16(QStringEncoder::Utf16LE)(QStringLiteral("Žofie = 1\r\n2"));
                 },
                 Outcome::Read, 2},
        ReadCase{"TextUtf16Be", ListFormat::Text,
                 []() -> QByteArray {
                     return utf16(QStringEncoder::Utf16BE)(QStringLiteral("Žofie = 1\n2"));
                 },
                 Outcome::Read, 2},
        ReadCase{"TextAnsi", ListFormat::Text,
                 [] { return QByteArray("\x8Elu\x9Dou\xE8k\xFD = 601234567\r\n\xC3\x28"); },
                 Outcome::Read, 2},
        ReadCase{"TextMarkTwice", ListFormat::Text,
                 [] {
                     // A repeated UTF-8 mark still reads as a single line.
                     return QByteArray(
                         "\xEF\xBB\xBF\xEF\xBB\xBF"
                         "a\r\n");
                 },
                 Outcome::Read, 1},
        ReadCase{"TextMixedLineEnds", ListFormat::Text, [] { return QByteArray("a\rb\nc\r\nd"); },
                 Outcome::Read, 4},
        ReadCase{"TextEmpty", ListFormat::Text, [] { return QByteArray(); }, Outcome::Read, 0},
        ReadCase{"TextAtEntryLimit", ListFormat::Text, [] { return textLines(kLimit); },
                 Outcome::Read, kLimit},
        ReadCase{"TextAtEntryLimitLastLineOpen", ListFormat::Text,
                 [] { return textLines(kLimit, false); }, Outcome::Read, kLimit},
        ReadCase{"TextAtSizeLimit", ListFormat::Text, [] { return textOfBytes(kSize); },
                 Outcome::Read, kSize / 256},
        // No text.
        ReadCase{"SezNulInAText", ListFormat::Sez,
                 [] { return sezRecords(3) + record(1, 3, QByteArray("a\0b", 3)); },
                 Outcome::NotText},
        ReadCase{"SezInvalidUtf8", ListFormat::Sez,
                 [] { return record(1, 2, "\xC3\x28") + sezRecords(2); }, Outcome::NotText},
        ReadCase{"SezExecutable", ListFormat::Sez, executableOpening, Outcome::NotText},
        ReadCase{"TextNulBytes", ListFormat::Text, [] { return QByteArray("a\0b\r\n", 5); },
                 Outcome::NotText},
        ReadCase{"TextUtf16HoldingNul", ListFormat::Text,
                 []() -> QByteArray {
                     return utf16(QStringEncoder::Utf16LE)(QString::fromLatin1("a\0b", 3));
                 },
                 Outcome::NotText},
        ReadCase{"TextMarkedUtf8Invalid", ListFormat::Text,
                 [] {
                     return QByteArray(
                         "\xEF\xBB\xBF"
                         "a\xC3\x28");
                 },
                 Outcome::NotText},
        ReadCase{"TextUtf16OddLength", ListFormat::Text,
                 [] {
                     // Five bytes leave one byte over after the mark and the UTF-16 units, so the
                     // text cannot be whole.
                     return QByteArray(
                         "\xFF\xFE"
                         "A\0B",
                         5);
                 },
                 Outcome::NotText},
        ReadCase{"TextUtf16LoneSurrogate", ListFormat::Text,
                 [] {
                     // The unit D800 is a high surrogate followed by a plain letter, so it has no
                     // partner.
                     return QByteArray(
                         "\xFF\xFE\x00\xD8"
                         "A\0",
                         6);
                 },
                 Outcome::NotText},
        // Not UTF-8, and 0x81 is no character of the ANSI code page.
        ReadCase{"TextNeitherUtf8NorAnsi", ListFormat::Text,
                 [] { return QByteArray("Jan = 601\x81\xC3\x28"); }, Outcome::NotText},
        ReadCase{"TextExecutable", ListFormat::Text, executableOpening, Outcome::NotText},
        // Past the limits.
        ReadCase{"SezOverEntryLimit", ListFormat::Sez, [] { return sezRecords(kLimit + 1); },
                 Outcome::TooManyEntries},
        ReadCase{"SezEmptyRecordsOverEntryLimit", ListFormat::Sez,
                 [] { return QByteArray(8 * (kLimit + 1), '\0'); }, Outcome::TooManyEntries},
        ReadCase{"TextOverEntryLimit", ListFormat::Text, [] { return textLines(kLimit + 1); },
                 Outcome::TooManyEntries},
        ReadCase{"TextEmptyLinesOverEntryLimit", ListFormat::Text,
                 [] { return QByteArray(kLimit + 1, '\n'); }, Outcome::TooManyEntries},
        ReadCase{"SezOverSizeLimit", ListFormat::Sez,
                 [] { return sezOfBytes(kSize) + record(0, 0, ""); }, Outcome::TooLarge},
        ReadCase{"TextOverSizeLimit", ListFormat::Text, [] { return textOfBytes(kSize) + "x"; },
                 Outcome::TooLarge}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

class ListReaderRun : public ::testing::Test
{
protected:
    test::TestFolder folder;
    std::atomic<bool> cancel{false};
};

// A 100 MB file, as a file of 13 million empty records is: refused before a byte is read.
TEST_F(ListReaderRun, AHugeFileIsRefusedUnreadInEitherFormat)
{
    QFile huge(folder.file("velky.sez"));
    // `resize` makes a 100 MiB file of zero bytes without writing content.
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(100LL * 1024 * 1024));
    huge.close();
    for (const ListFormat format : {ListFormat::Sez, ListFormat::Text}) {
        int reports = 0;
        const ListReadResult result =
            ListReader(format).read(huge.fileName(), cancel, [&](int) { ++reports; });
        EXPECT_EQ(result.outcome, Outcome::TooLarge);
        // No progress report proves the size was judged before reading began.
        EXPECT_EQ(reports, 0);
    }
}

TEST_F(ListReaderRun, ProgressRisesToTheEndAndACancelStopsTheRead)
{
    const struct
    {
        ListFormat format;
        QByteArray bytes;
    } rows[] = {{ListFormat::Sez, sezRecords(kLimit)}, {ListFormat::Text, textLines(kLimit)}};
    for (const auto& row : rows) {
        folder.write("seznam", row.bytes);
        QList<int> seen;
        const ListReader reader(row.format);
        EXPECT_EQ(
            reader.read(folder.file("seznam"), cancel, [&](int p) { seen.append(p); }).outcome,
            Outcome::Read);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        // Progress is in thousandths and finishes at 1000.
        EXPECT_EQ(seen.last(), 1000);
        EXPECT_GT(seen.size(), 2);

        // Cancelled in the middle of the read, and before it starts.
        const auto stopAt = [&](int permille) {
            // The callback sets the shared flag once progress reaches `permille`; the value is
            // captured by copy because `stopAt`'s parameter ends with the call.
            return [&, permille](int p) {
                if (p >= permille) {
                    cancel = true;
                }
            };
        };
        // At 0 the first report cancels; 500 and 900 stop midway, and each cancel must return no
        // items.
        for (const int at : {0, 500, 900}) {
            cancel = false;
            const ListReadResult result = reader.read(folder.file("seznam"), cancel, stopAt(at));
            EXPECT_EQ(result.outcome, Outcome::Cancelled) << at;
            EXPECT_TRUE(result.items.isEmpty());
        }
        // The flag is reset so the next format starts uncancelled.
        cancel = false;
    }
}

TEST_F(ListReaderRun, AFileThatCannotBeOpenedFailsNamingIt)
{
    const ListReadResult result =
        ListReader(ListFormat::Text).read(folder.file("neni.txt"), cancel);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    // The failure text names the file that could not be opened.
    EXPECT_TRUE(result.failure.contains(QStringLiteral("neni.txt")))
        << result.failure.toStdString();
}

// The load hands its result to the thread that started it, and its owner going away stops it.
TEST_F(ListReaderRun, ALoadReportsOnItsOwnersThreadAndEndsWithItsOwner)
{
    folder.write("seznam.sez", sezRecords(kLimit));
    ListLoad load(ListReader(ListFormat::Sez), folder.file("seznam.sez"));
    QEventLoop loop;
    std::optional<ListReadResult> result;
    int progress = 0;
    QObject::connect(&load, &ListLoad::progressed, &loop, [&] { ++progress; });
    QObject::connect(&load, &ListLoad::finished, &loop, [&](const ListReadResult& r) {
        // The finished signal must arrive on the main thread, the one that called `start`.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        result = r;
        loop.quit();
    });
    load.start();
    EXPECT_FALSE(result.has_value());  // nothing arrives but through the event loop
    // A one-minute guard quits the loop, so a load that never finishes fails the assertions
    // instead of hanging.
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, Outcome::Read);
    EXPECT_EQ(result->items.size(), kLimit);
    EXPECT_GT(progress, 0);

    // Cancelled: whatever the thread read, the result is a cancel.
    ListLoad cancelled(ListReader(ListFormat::Sez), folder.file("seznam.sez"));
    result.reset();
    QObject::connect(&cancelled, &ListLoad::finished, &loop, [&](const ListReadResult& r) {
        result = r;
        loop.quit();
    });
    cancelled.start();
    // `cancel` right after `start` may come before or during the read, and the outcome must be
    // `Cancelled` either way.
    cancelled.cancel();
    loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, Outcome::Cancelled);
    EXPECT_TRUE(result->items.isEmpty());

    // Destroyed while it reads: the thread stops and is waited for.
    auto dropped =
        std::make_unique<ListLoad>(ListReader(ListFormat::Sez), folder.file("seznam.sez"));
    dropped->start();
    // Resetting the pointer destroys the load mid-read; the test passes only if that returns
    // without crashing or hanging.
    dropped.reset();
}

}  // namespace
}  // namespace zuvelo
