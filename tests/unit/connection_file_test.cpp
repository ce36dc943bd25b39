/*
 * Checks how the host's connection files are read. getconnectionstringfromudl must decode a data
 * link file in each byte encoding written here, or unscramble its .sdl twin. hostConnectionFile
 * picks which of the two files to use, falling back to a defaults folder. Each test writes bytes
 * into a fresh TestFolder and compares the returned string or path. Bad files only need to yield a
 * string that, after repairSqlncliQuotes, names no catalog; an oversized file must throw Error.
 */
#include "common/TestFolder.h"
#include "store/ConnectionFile.h"
#include "store/ConnectionString.h"
#include "util/Error.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringEncoder>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zuvelo;
using zuvelo::test::TestFolder;

namespace {

// The string that every well-formed file must yield; the UDL variants wrap it in the header and
// comment line and end it with CRLF.
const QString kHostString = QStringLiteral(
    "Provider=SQLNCLI11.1;Integrated Security=\"\";Persist Security Info=True;User ID=sa;"
    "Password=Heslo1;Initial Catalog=varnok;Data Source=DILNA\\SQLEXPRESS;"
    "Initial File Name=\"\";Server SPN=\"\"");

// Encodes the text with a byte order mark first when bom is set, so each row controls exactly
// which bytes reach the reader.
QByteArray encoded(const QString& text, QStringConverter::Encoding encoding, bool bom)
{
    QStringEncoder encoder(
        encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Reads a checked-in file from the test data folder; a failed open is reported under the file's
// name, and the row then gets an empty read.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(ZUVELO_TEST_DATA_DIR "/store/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

}  // namespace

TEST(ConnectionFile, DataLinkFileIsReadInEveryEncoding)
{
    const QString udl = QStringLiteral(
                            "[oledb]\r\n; Everything after this line is an OLE DB "
                            "initstring\r\n") +
                        kHostString + QStringLiteral("\r\n");
    const QString catalog = QStringLiteral("Provider=SQLOLEDB;Initial Catalog=Dílna_č;");
    struct Row
    {
        const char* name;
        QByteArray bytes;
        QString expected;
    };
    // BOM-marked UTF-16BE and UTF-8, BOM-less UTF-8 and a single-byte file are covered; the last
    // two must give the same catalog text, accented letters included.
    const Row rows[] = {
        {"AsTheHostWritesIt", fixture("mssql.udl"), kHostString},
        {"Utf16BigEndian", encoded(udl, QStringConverter::Utf16BE, true), kHostString},
        {"Utf8WithBom", encoded(udl, QStringConverter::Utf8, true), kHostString},
        {"Utf8WithoutBom",
         encoded(QStringLiteral("[oledb]\n") + catalog, QStringConverter::Utf8, false), catalog},
        {"AnsiWithoutBom",
         QByteArray("[oledb]\r\nProvider=SQLOLEDB;Initial Catalog=D\xEDlna_\xE8;"), catalog},
        // Every connection line counts, joined without anything in between; empty ones go.
        {"SeveralLinesAndBreaks",
         QByteArray("; c\rProvider=SQLOLEDB;\n\nInitial Catalog=v;\r\n[x]\r\n User ID=a"),
         QStringLiteral("Provider=SQLOLEDB;Initial Catalog=v; User ID=a")},
    };
    const TestFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        folder.write("mssql.udl", row.bytes);
        EXPECT_EQ(getconnectionstringfromudl(folder.file("mssql.udl"), false), row.expected);
    }
}

TEST(ConnectionFile, ScrambledTwinDecodesWithTheFixedKey)
{
    const TestFolder folder;
    // The .sdl twin holds the scrambled host string as Latin-1 bytes, and the true argument tells
    // the reader to unscramble it.
    folder.write("mssql.sdl", scrambletext(kHostString, kScrambleKey, true).toLatin1());
    // Each line is read back with its line break, as the host's reader does.
    EXPECT_EQ(getconnectionstringfromudl(folder.file("mssql.sdl"), true),
              kHostString + QStringLiteral("\r\n"));
}

TEST(ConnectionFile, DataLinkFileIsPreferredToTheScrambledOne)
{
    const TestFolder folder;
    // With neither file present the result is empty; an .sdl alone is chosen, and adding an .udl
    // switches the choice even though the .sdl stays.
    EXPECT_EQ(hostConnectionFile(folder.path()), QString());
    folder.write("mssql.sdl", "x");
    EXPECT_EQ(hostConnectionFile(folder.path()), folder.file("mssql.sdl"));
    folder.write("mssql.udl", "y");
    EXPECT_EQ(hostConnectionFile(folder.path()), folder.file("mssql.udl"));
}

// A system-wide install keeps its files in the per-user folder; the administrator's defaults
// beside the executable are read when that folder has none.
TEST(ConnectionFile, FilesOfTheDefaultsFolderServeWhenTheProgramFolderHasNone)
{
    const TestFolder own;
    const TestFolder defaults;
    defaults.write("mssql.sdl", "x");
    // The own folder wins as soon as it has its own file, even while the defaults folder still has
    // one; zuvelo.ini follows the same rule.
    EXPECT_EQ(hostConnectionFile(own.path(), defaults.path()), defaults.file("mssql.sdl"));
    own.write("mssql.sdl", "y");
    EXPECT_EQ(hostConnectionFile(own.path(), defaults.path()), own.file("mssql.sdl"));

    defaults.write("zuvelo.ini", "[setup]\r\nlng=English\r\nkreditchb=0\r\n");
    EXPECT_EQ(SettingsFile(own.path(), defaults.path()).read().value("setup", "lng"), "English");
    own.write("zuvelo.ini", "[setup]\r\nlng=Czech\r\n");
    EXPECT_EQ(SettingsFile(own.path(), defaults.path()).read().value("setup", "lng"), "Czech");
    // Built without the defaults folder, the store sees only the own file, which has no kreditchb.
    EXPECT_EQ(SettingsFile(own.path()).read().value("setup", "kreditchb"), QString());
}

TEST(ConnectionFile, BadFilesGiveAStringThatNamesNoCatalog)
{
    // 4096 bytes cycling through all 256 values (7 is odd, so i*7 mod 256 reaches each), giving
    // the reader nulls, control bytes and invalid UTF-8.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        binary.append(static_cast<char>((i * 7) % 256));
    }
    struct Row
    {
        const char* name;
        const char* file;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"EmptyDataLink", "mssql.udl", QByteArray()},
        {"OnlyHeaderAndComments", "mssql.udl", QByteArray("[oledb]\r\n; nothing here\r\n")},
        {"BinaryDataLink", "mssql.udl", binary},
        {"EmptyUtf16", "mssql.udl", QByteArray("\xFF\xFE")},
        {"BinaryScrambled", "mssql.sdl", binary},
        // A plain string where a scrambled one belongs decodes to noise.
        {"NotScrambled", "mssql.sdl", kHostString.toLatin1()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TestFolder folder;
        folder.write(row.file, row.bytes);
        // Only the absence of a catalog is checked, since noise may decode to any text.
        const QString constr = getconnectionstringfromudl(
            folder.file(row.file), QString::fromLatin1(row.file).endsWith(".sdl"));
        EXPECT_FALSE(namesCatalog(repairSqlncliQuotes(constr))) << constr.toStdString();
    }
}

TEST(ConnectionFile, OversizedFileIsRefused)
{
    const TestFolder folder;
    // 2 MiB of 'a', which the reader must refuse with Error instead of returning a string.
    folder.write("mssql.udl", QByteArray(2 * 1024 * 1024, 'a'));
    EXPECT_THROW(getconnectionstringfromudl(folder.file("mssql.udl"), false), Error);
}
