// The recipient list files: the ".sez" records with their reading rule, and the text files.

#include "recipients/RecipientFiles.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <QStringEncoder>

namespace zuvelo {
namespace {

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
    EXPECT_EQ(bytes.left(8), QByteArray("\x01\0\0\0\x16\0\0\0", 8));  // "á" takes two bytes
    EXPECT_EQ(decodeRecipientList(bytes), items);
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
        EXPECT_LE(items.size(), bytes.size() / 8);
    }
}

TEST(RecipientTextFile, LinesInEveryEncodingAndLineEnd)
{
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
        EXPECT_EQ(importedChecked(QString::fromUtf8(row.line)), row.checked) << row.line;
    }
}

}  // namespace
}  // namespace zuvelo
