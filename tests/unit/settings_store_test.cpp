/*
 * Checks the settings layer in two parts: SettingsStore, which holds INI-style lines grouped by
 * section and looks names up without regard to case, and SettingsFile, which saves a store
 * scrambled with a UTF-8 BOM and CRLF line ends and reads it back. Reading prefers the scrambled
 * file and falls back to a plain .ini file that writing never touches. Broken or truncated files
 * must never throw. Typed reads fall back to the caller's default whenever a value does not parse.
 */
#include "common/TestFolder.h"
#include "util/Error.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QLocale>

using namespace zuvelo;

namespace {

// Fills a fresh store straight from text lines, with no file involved.
SettingsStore storeFrom(const QStringList& lines)
{
    SettingsStore store;
    store.loadLines(lines);
    return store;
}

// Pins the regional decimal separator for one test.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    // Resets to the C locale rather than the earlier default, so later tests parse with C-locale
    // rules.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

TEST(SettingsStore, TextFormatRoundTripKeepsUnknownLinesInPlace)
{
    const SettingsStore store = storeFrom({
        "dropped before any section",
        "[Setup]",
        "  lic = ano  ",
        "; a comment is skipped",
        "",
        "a line without value",
        "[other]",
        "x=1",
        "[SETUP]",
        "jmenole=abc",
    });
    // Lines before the first section, comments and blank lines are dropped, entries are trimmed, a
    // line without '=' is kept, the later [SETUP] is merged into [Setup] under the first spelling,
    // and each section ends with one empty line.
    EXPECT_EQ(store.lines(), QStringList({"[Setup]", "lic=ano", "a line without value",
                                          "jmenole=abc", "", "[other]", "x=1", ""}));
}

TEST(SettingsStore, NamesMatchWithoutCaseAndValuesSplitAtTheFirstEquals)
{
    SettingsStore store = storeFrom({"[setup]", "Heslole=a=b", "dup=first", "dup=second"});
    EXPECT_EQ(store.value("SETUP", "heslole"), "a=b");
    EXPECT_EQ(store.value("setup", "dup"), "first");
    // setValue replaces the first match and keeps the stored key spelling; a section not yet
    // present is appended at the end with its trailing empty line.
    store.setValue("Setup", "HESLOLE", "c");
    store.setValue("sms", "phonele", "123");
    EXPECT_EQ(store.lines(), QStringList({"[setup]", "Heslole=c", "dup=first", "dup=second", "",
                                          "[sms]", "phonele=123", ""}));
}

TEST(SettingsStore, TypedReadsFallBackToTheDefault)
{
    const LocaleScope pin(QLocale(QLocale::English, QLocale::UnitedStates));
    const SettingsStore store =
        storeFrom({"[s]", "one=1", "two=2", "zero=0", "word=true", "empty=", "neg=-7", "half=0.5",
                   "comma=0,5", "nan=nan", "big=99999999999"});
    struct Row
    {
        const char* key;
        bool asBool;
        int asInt;
    };
    // readBool takes numbers, nonzero as true, so the word true falls back to the default; readInt
    // falls back for text, empty values and numbers too big for an int.
    const Row rows[] = {{"one", true, 1},      {"two", true, 2},    {"zero", false, 0},
                        {"word", true, 42},    {"empty", true, 42}, {"neg", true, -7},
                        {"missing", true, 42}, {"big", true, 42}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(store.readBool("s", row.key, true), row.asBool);
        EXPECT_EQ(store.readInt("s", row.key, 42), row.asInt);
    }
    EXPECT_EQ(store.readBool("s", "word", false), false);
    EXPECT_DOUBLE_EQ(store.readDouble("s", "half", 9), 0.5);
    // In the English locale a comma is not a decimal separator and nan is rejected, so both give
    // the default 9.
    EXPECT_DOUBLE_EQ(store.readDouble("s", "comma", 9), 9);
    EXPECT_DOUBLE_EQ(store.readDouble("s", "nan", 9), 9);
}

TEST(SettingsStore, FractionsUseTheRegionalSeparator)
{
    const LocaleScope pin(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    SettingsStore store;
    store.writeDouble("panel", "p0", 0.5);
    store.writeDouble("panel", "p1", 1234567.25);
    EXPECT_EQ(store.value("panel", "p0"), "0,5");
    // No thousands grouping is written, so the value reads back under the same locale.
    EXPECT_EQ(store.value("panel", "p1"), "1234567,25");
    EXPECT_DOUBLE_EQ(store.readDouble("panel", "p0", 9), 0.5);
    store.setValue("panel", "p0", "0.5");
    // A point is not accepted under the Czech locale, so a value written under another locale
    // falls back to the default.
    EXPECT_DOUBLE_EQ(store.readDouble("panel", "p0", 9), 9);
}

class SettingsFileTest : public ::testing::Test
{
protected:
    test::TestFolder folder;
    SettingsFile file{folder.path()};
};

TEST_F(SettingsFileTest, MissingFilesGiveAnEmptyStore)
{
    EXPECT_TRUE(file.read().isEmpty());
}

TEST_F(SettingsFileTest, WrittenFileIsScrambledWithBomAndCrLfAndReadsBack)
{
    SettingsStore store;
    store.setValue("setup", "lic", "ano");
    store.setValue("setup", "jmenole", "Žluťoučký kůň");
    store.setValue("tajne", "x", "y");
    file.write(store);

    const QByteArray bytes = folder.read("zuvelo");
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n\r\n"));
    EXPECT_FALSE(bytes.contains("lic"));
    EXPECT_FALSE(bytes.contains("[setup]"));
    // Czech letters pass the scrambler unchanged and stay where they were.
    EXPECT_TRUE(bytes.contains(QStringLiteral("Ž").toUtf8()));
    // Every store line, the last empty one included, ends in CRLF, which is why the bytes end with
    // two of them.
    EXPECT_EQ(bytes.count("\r\n"), store.lines().size());
    // Scrambling keeps each character's position and count, so the first decoded line is as long
    // as its plain header.
    EXPECT_EQ(decodeUtf8(bytes).split("\r\n").first().size(), QString("[setup]").size());

    EXPECT_EQ(file.read().lines(), store.lines());
    EXPECT_FALSE(folder.exists("zuvelo.ini"));
}

TEST_F(SettingsFileTest, ScrambledFileBeatsThePlainOneWhichIsNeverWritten)
{
    const QByteArray plain = "[setup]\r\njmenole=plain\r\n";
    folder.write("zuvelo.ini", plain);
    EXPECT_EQ(file.read().value("setup", "jmenole"), "plain");

    SettingsStore store;
    store.setValue("setup", "jmenole", "scrambled");
    file.write(store);
    EXPECT_EQ(file.read().value("setup", "jmenole"), "scrambled");
    EXPECT_EQ(folder.read("zuvelo.ini"), plain);
}

TEST_F(SettingsFileTest, PlainIniWithBomAndBareLineFeeds)
{
    folder.write("zuvelo.ini", "\xEF\xBB\xBF[sms]\nnamecb=Jiří\n");
    EXPECT_EQ(file.read().value("sms", "namecb"), QStringLiteral("Jiří"));
}

TEST_F(SettingsFileTest, BrokenFilesNeverFailAndKeepWhatCanBeRead)
{
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("\xEF\xBB\xBF"),
        QByteArray("\x00\x01\x02\xFF\xFE\x00garbage\r\n\x80\x81", 15),
        QByteArray(100000, '\xC3'),
        QByteArray(4'000'000, 'x'),  // the key stream must grow in linear time
    };
    // Empty, BOM-only, binary, invalid UTF-8 and very large content must each read without
    // throwing and yield no setup value.
    for (const QByteArray& bytes : cases) {
        folder.write("zuvelo", bytes);
        const SettingsStore store = file.read();
        EXPECT_EQ(store.value("setup", "lic", "ne"), "ne");
    }

    // A truncated file: the lines before the cut still read.
    SettingsStore store;
    store.setValue("setup", "jmenole", "jan");
    store.setValue("sms", "smsmemo", "a long text that will be cut off");
    file.write(store);
    QByteArray bytes = folder.read("zuvelo");
    // Drops the last 20 bytes; each character is scrambled by its position in the key stream, so
    // the earlier lines still decode.
    folder.write("zuvelo", bytes.left(bytes.size() - 20));
    EXPECT_EQ(file.read().value("setup", "jmenole"), "jan");
}

TEST_F(SettingsFileTest, PlainTextPutInPlaceOfTheScrambledFileIsDecodedAnyway)
{
    folder.write("zuvelo", "[setup]\r\nlic=ano\r\n");
    const SettingsStore store = file.read();
    // Nothing detects plain text, so it is descrambled like any other content and comes out
    // changed.
    EXPECT_NE(store.value("setup", "lic"), "ano");
}

TEST_F(SettingsFileTest, UnwritableFolderThrowsWithTheFileName)
{
    SettingsFile nowhere(folder.path() + "missing/folder/");
    try {
        nowhere.write(SettingsStore());
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().contains("zuvelo")) << error.text().toStdString();
    }
}
