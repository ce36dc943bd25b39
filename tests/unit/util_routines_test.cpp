/*
 * Exercises small file and text helpers: counting and splitting on a separator, the temporary
 * folder, appending log lines, copying files in blocks and reading a version marker from a
 * program's bytes. File tests work inside a TestFolder and often fill files with random bytes from
 * randomBytes. Failing helpers are expected to throw Error naming the path in native form, while
 * versiontext returns empty text instead of throwing. The last test ties the marker format to
 * ownVersion and the running test program.
 */
#include "common/TestFolder.h"
#include "util/Error.h"
#include "util/FileRoutines.h"
#include "util/TextSplit.h"
#include "util/VersionText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace zuvelo {
namespace {

using test::TestFolder;

TEST(Countchar, TableOfCases)
{
    // Counting is case-sensitive: in "a;A;a" only the two lowercase a's count.
    const struct
    {
        const char* text;
        char ch;
        int expected;
    } rows[] = {
        {"", ';', 0}, {";", ';', 1}, {"a;b;;c", ';', 3}, {"abc", ';', 0}, {"a;A;a", 'a', 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(countchar(QString::fromLatin1(row.text), QLatin1Char(row.ch)), row.expected)
            << row.text;
    }
}

TEST(Splittext, TableOfCases)
{
    const struct
    {
        const char* text;
        QStringList expected;
    } rows[] = {
        {"", {QString()}},
        {";", {QString(), QString()}},
        {"a;b;;c", {"a", "b", QString(), "c"}},
        {"a;b;", {"a", "b", QString()}},
        {"zuvelo-sms", {"zuvelo-sms"}},
        {";a", {QString(), "a"}},
    };
    for (const auto& row : rows) {
        const QString text = QString::fromLatin1(row.text);
        const Tparsedstring pieces = splittext(QLatin1Char(';'), text);
        EXPECT_EQ(pieces, row.expected) << row.text;
        // Ties the two helpers together: n separators give n + 1 pieces, empty ones included, e.g.
        // "a;b;" has two and splits into three.
        EXPECT_EQ(pieces.size(), countchar(text, QLatin1Char(';')) + 1) << row.text;
    }
}

TEST(Tempfolder, ExistsAndEndsWithSeparator)
{
    const QString folder = tempfolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/'))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(Appendline, CreatesThenAppendsWithCrLfInUtf8WithoutBom)
{
    TestFolder folder;
    const QString log = folder.file(QStringLiteral("zuvelo.log"));
    appendline(log, QStringLiteral("first"));
    // The first call creates the file; no BOM is written, only the text and CRLF.
    EXPECT_EQ(folder.read(QStringLiteral("zuvelo.log")), QByteArray("first\r\n"));

    appendline(log, QStringLiteral("P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd"));
    // An empty line still adds its CRLF, giving the doubled line end below.
    appendline(log, QString());
    EXPECT_EQ(
        folder.read(QStringLiteral("zuvelo.log")),
        QByteArray("first\r\nP\xc5\x99\xc3\xadli\xc5\xa1 \xc5\xbelu\xc5\xa5ou\xc4\x8dk\xc3\xbd"
                   "\r\n\r\n"));
}

TEST(Appendline, UnwritablePathThrowsNamingTheFile)
{
    TestFolder folder;
    const QString paths[] = {
        folder.file(QStringLiteral("missing/folder/zuvelo.log")),
        folder.path(),  // a folder, not a file
    };
    for (const QString& path : paths) {
        try {
            appendline(path, QStringLiteral("line"));
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const Error& e) {
            // The error must show the path in native separators, so on Windows it carries
            // backslashes.
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(path)))
                << e.text().toStdString();
        }
    }
}

QByteArray randomBytes(qsizetype size)
{
    // Left uninitialized because every byte is overwritten; values come from the global generator,
    // so contents differ between runs.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = char(QRandomGenerator::global()->bounded(256));
    }
    return bytes;
}

TEST(Copywholefile, CopiesByteExactOverALongerDestination)
{
    TestFolder folder;
    // Around the 8,194-byte block and well past several blocks, not a multiple of it.
    for (const qsizetype size : {0, 1, 8193, 8194, 8195, 100000}) {
        const QByteArray bytes = randomBytes(size);
        folder.write(QStringLiteral("source"), bytes);
        // The destination starts 20000 bytes longer, so the copy must truncate it, not just
        // overwrite its start.
        folder.write(QStringLiteral("destination"), randomBytes(size + 20000));
        copywholefile(folder.file(QStringLiteral("source")),
                      folder.file(QStringLiteral("destination")));
        EXPECT_EQ(folder.read(QStringLiteral("destination")), bytes) << "size " << size;
    }
}

TEST(Copywholefile, CreatesTheDestinationWithTheSourcePermissions)
{
    TestFolder folder;
    folder.write(QStringLiteral("program"), randomBytes(20000));
    const QString source = folder.file(QStringLiteral("program"));
    QFile::setPermissions(source, QFile::permissions(source) | QFile::ExeOwner);
    const QString destination = folder.file(QStringLiteral("copy"));
    copywholefile(source, destination);
    EXPECT_EQ(folder.read(QStringLiteral("copy")), folder.read(QStringLiteral("program")));
    // The owner-execute bit set on the source must carry over to a destination that did not exist
    // before.
    EXPECT_TRUE(QFileInfo(destination).isExecutable());
}

// No event runs in the middle of a copy: a click served there could start the update whose
// backup is being written a second time.
TEST(Copywholefile, RunsNoPendingEventWhileCopying)
{
    TestFolder folder;
    folder.write(QStringLiteral("source"), randomBytes(100000));
    bool ran = false;
    // A zero-delay timer queues an event; ran stays false only if the copy never processes events.
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    copywholefile(folder.file(QStringLiteral("source")),
                  folder.file(QStringLiteral("destination")));
    EXPECT_FALSE(ran);
    QCoreApplication::processEvents();  // the test's own loop, after the copy
    EXPECT_TRUE(ran);
}

TEST(Copywholefile, FailuresThrowAndLeaveTheDestinationAlone)
{
    TestFolder folder;
    folder.write(QStringLiteral("destination"), "keep me");
    folder.write(QStringLiteral("source"), "new");
    // Three failures: a missing source, a file copied onto itself, and a destination folder that
    // does not exist; in each the existing destination keeps its content.
    const struct
    {
        QString source;
        QString destination;
        QString named;  // the file the error must name
    } rows[] = {
        {folder.file(QStringLiteral("missing")), folder.file(QStringLiteral("destination")),
         folder.file(QStringLiteral("missing"))},
        {folder.file(QStringLiteral("destination")), folder.file(QStringLiteral("destination")),
         folder.file(QStringLiteral("destination"))},
        {folder.file(QStringLiteral("source")), folder.file(QStringLiteral("no/such/folder/copy")),
         folder.file(QStringLiteral("no/such/folder/copy"))},
    };
    for (const auto& row : rows) {
        try {
            copywholefile(row.source, row.destination);
            ADD_FAILURE() << "no error copying " << row.source.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QDir::toNativeSeparators(row.named)))
                << e.text().toStdString();
        }
        // Checked after every row, including the self-copy, where the destination is also the
        // source.
        EXPECT_EQ(folder.read(QStringLiteral("destination")), QByteArray("keep me"));
    }
}

QByteArray marker(const char* numbers)
{
    // A marker is the prefix, the version digits and a terminating NUL byte.
    return QByteArray(kVersionMarkerPrefix.data(), qsizetype(kVersionMarkerPrefix.size())) +
           numbers + '\0';
}

TEST(Versiontext, ReadsTheMarkerAmongOtherBytes)
{
    const struct
    {
        QByteArray bytes;
        const char* expected;
    } rows[] = {
        {"\x7f"
         "ELF" +
             randomBytes(5000) + marker("3.1.5.12") + randomBytes(3000),
         "3.01.05.12"},
        {marker("10.20.30.40"), "10.20.30.40"},
        {marker("65535.0.0.7"), "65535.00.00.07"},
        {marker("3.01.005.0"), "3.01.05.00"},
        // The prefix alone, as the search code holds it, and broken markers are passed over.
        {marker("") + marker("3.1") + marker("3.1.5.12x") + marker("4.2.0.1"), "4.02.00.01"},
        {marker("3.1.5"), ""},
        {marker("3.1.5.65536"), ""},
        {marker("3.1.5.123456"), ""},
        {marker("3..5.1"), ""},
        {marker("3.1.5.12").chopped(1), ""},  // no terminator: cut off at the end of the file
        {randomBytes(200000).replace('Z', 'z'), ""},
        {QByteArray(), ""},
    };
    TestFolder folder;
    for (const auto& row : rows) {
        folder.write(QStringLiteral("program"), row.bytes);
        EXPECT_EQ(versiontext(folder.file(QStringLiteral("program"))),
                  QLatin1StringView(row.expected))
            << row.bytes.right(60).toStdString();
    }
}

TEST(Versiontext, FindsAMarkerAcrossChunkBoundaries)
{
    TestFolder folder;
    const QByteArray bytes = marker("3.1.5.12");
    const QByteArray decoy = marker("");
    for (const qint64 boundary : {kVersionScanChunk, 2 * kVersionScanChunk}) {
        // Moves the marker start from one byte before it fits wholly ahead of the boundary to one
        // byte past it, so every split point of the marker across a chunk edge is tried.
        for (qint64 start = boundary - bytes.size() - 1; start <= boundary + 1; ++start) {
            // A lone prefix right before the marker also meets the boundary on some rounds.
            QByteArray file(start - decoy.size(), 'x');
            file += decoy + bytes + QByteArray(100, 'x');
            folder.write(QStringLiteral("program"), file);
            EXPECT_EQ(versiontext(folder.file(QStringLiteral("program"))),
                      QStringLiteral("3.01.05.12"))
                << "marker at " << start;
        }
    }
}

TEST(Versiontext, MissingFileGivesEmptyText)
{
    TestFolder folder;
    EXPECT_EQ(versiontext(folder.file(QStringLiteral("missing"))), QString());
    // A folder cannot be read as a program file and also gives empty text, not an error.
    EXPECT_EQ(versiontext(folder.path()), QString());
}

TEST(Versiontext, OwnExecutableCarriesTheBuildVersion)
{
    const QString own = ownVersion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d\\d\\.\\d\\d\\.\\d\\d$"))
                    .match(own)
                    .hasMatch())
        << own.toStdString();
    // The test program's own file must carry the same marker, so the build embeds it in this
    // executable too.
    EXPECT_EQ(versiontext(QCoreApplication::applicationFilePath()), own);
}

}  // namespace
}  // namespace zuvelo
