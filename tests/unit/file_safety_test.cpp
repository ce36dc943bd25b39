// Files from outside and files the program keeps: whole-file reads only of regular files within
// their limit, the settings file never written over one that could not be read, owner-only
// files for credentials and customers' data, and an exchange log that rotates.

#include "common/TestFolder.h"
#include "gateway/ExchangeLog.h"
#include "store/SendJournal.h"
#include "util/BoundedFile.h"
#include "util/Error.h"
#include "util/FileRoutines.h"
#include "util/LanguageFile.h"
#include "util/LayoutFile.h"
#include "util/PlainFile.h"
#include "util/ProgramFiles.h"
#include "util/ProgramFolder.h"
#include "util/SettingsFile.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

namespace zuvelo::test {
namespace {

// Mode 0600 as Qt flags, used to set files up; mode() checks the octal result.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives the permission bits of path from stat, or -1 when stat fails; stat follows links, so a
// link reports its target's mode.
int mode(const QString& path)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// One whole-file read case: make prepares the file in the test's folder, and limit is the byte
// limit passed to readWholeFile.
struct ReadCase
{
    const char* name;
    std::function<QString(const TestFolder&)> make;  // returns the path to read
    qint64 limit;
    const char* error;  // part of the error's text; empty: read
};

class WholeFileReads : public ::testing::TestWithParam<ReadCase>
{
protected:
    TestFolder folder;
};

TEST_P(WholeFileReads, TakeOnlyRegularFilesWithinTheLimit)
{
    const ReadCase& c = GetParam();
    const QString path = c.make(folder);
    // An empty error text marks a case that must read; every other case must throw Error naming
    // both the reason and the native path.
    if (*c.error == '\0') {
        EXPECT_EQ(readWholeFile(path, c.limit), "[a]\r\nb=c\r\n");
        return;
    }
    try {
        readWholeFile(path, c.limit);
        ADD_FAILURE() << "read";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().contains(QLatin1String(c.error))) << error.text().toStdString();
        EXPECT_TRUE(error.text().contains(QDir::toNativeSeparators(path)));
    }
}

// The sample text is exactly 10 bytes ([a], CRLF, b=c, CRLF), so AtTheLimit shows a file equal to
// the limit is accepted. The 5000-byte file is over 4096 and must be refused, with the limit given
// in kB.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFileReads,
    ::testing::Values(ReadCase{"Regular",
                               [](const TestFolder& f) {
                                   f.write("a.ini", "[a]\r\nb=c\r\n");
                                   return f.file("a.ini");
                               },
                               100, ""},
                      ReadCase{"AtTheLimit",
                               [](const TestFolder& f) {
                                   f.write("a.ini", "[a]\r\nb=c\r\n");
                                   return f.file("a.ini");
                               },
                               10, ""},
                      ReadCase{"BeyondTheLimit",
                               [](const TestFolder& f) {
                                   f.write("a.ini", QByteArray(5000, 'x'));
                                   return f.file("a.ini");
                               },
                               4096, "larger than 4 kB"},
                      ReadCase{"Missing", [](const TestFolder& f) { return f.file("none.ini"); },
                               100, "cannot be opened"},
                      ReadCase{"Folder",
                               [](const TestFolder& f) {
                                   QDir(f.path()).mkdir("dir.ini");
                                   return f.file("dir.ini");
                               },
                               100, "not a regular file"},
                      // A link to an endless device must not be read at all.
                      ReadCase{"LinkToDevZero",
                               [](const TestFolder& f) {
                                   QFile::link("/dev/zero", f.file("zero.lng"));
                                   return f.file("zero.lng");
                               },
                               100, "not a regular file"},
                      // A pipe nobody writes to must not block the read.
                      ReadCase{"Fifo",
                               [](const TestFolder& f) {
                                   ::mkfifo(QFile::encodeName(f.file("fifo.ini")).constData(),
                                            0600);
                                   return f.file("fifo.ini");
                               },
                               100, "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFiles, ALinkToAnEndlessDeviceIsNoLanguage)
{
    TestFolder folder;
    QFile::link("/dev/zero", folder.file("Zero.lng"));
    // load must give an empty optional instead of reading without end.
    EXPECT_FALSE(LanguageFile::load(folder.file("Zero.lng")).has_value());
}

TEST(SettingsFiles, OneThatCannotBeReadIsReportedAndNeverWrittenOver)
{
    TestFolder folder;
    // One byte over kTextFileLimit, so the read fails; the settings file here is named zuvelo,
    // with no extension.
    const QByteArray huge(kTextFileLimit + 1, 'x');
    folder.write("zuvelo", huge);
    SettingsFile file(folder.path());
    SettingsStore store = file.read();
    EXPECT_TRUE(store.isEmpty());
    EXPECT_TRUE(file.readFailure().contains("zuvelo")) << file.readFailure().toStdString();
    store.setValue("setup", "lic", "ano");
    // The failed read blocks this write, so the unreadable bytes survive instead of being replaced
    // by a file holding one setting.
    file.write(store);
    EXPECT_EQ(folder.read("zuvelo"), huge);
}

TEST(SettingsFiles, AreWrittenForTheirOwnerOnlyAlsoOverAnOpenOne)
{
    TestFolder folder;
    folder.write("zuvelo", "");
    // The file starts readable by group and others; after the write it must be 0600, and the
    // stored value must read back.
    QFile::setPermissions(folder.file("zuvelo"),
                          kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    SettingsFile file(folder.path());
    SettingsStore store = file.read();
    store.setValue("setup", "heslole", "tajne");
    file.write(store);
    EXPECT_EQ(mode(folder.file("zuvelo")), 0600);
    EXPECT_EQ(SettingsFile(folder.path()).read().value("setup", "heslole"), "tajne");
}

TEST(Logs, AreMadeForTheirOwnerAloneAndTheExchangeLogRotatesAtTenMegabytes)
{
    TestFolder folder;  // the program folder
    // A file the program did not make keeps the mode its owner gave it.
    folder.write("zuveloa.log", "older\r\n");
    QFile::setPermissions(folder.file("zuveloa.log"), kOwnerOnly | QFileDevice::ReadOther);
    // appendline adds CRLF after the entry, after the existing text.
    appendline(folder.file("zuveloa.log"), "entry");
    EXPECT_EQ(mode(folder.file("zuveloa.log")), 0604);
    EXPECT_EQ(folder.read("zuveloa.log"), "older\r\nentry\r\n");

    const QDateTime when(QDate(2026, 12, 13), QTime(10, 0));
    // appendExchangeLog takes no path: it writes zuvelo.log in the program folder, created with
    // mode 0600.
    appendExchangeLog(when, "first");
    EXPECT_EQ(mode(folder.file("zuvelo.log")), 0600);
    // Exactly 10 MiB: the next append moves the whole file to zuvelo.log.1 and starts a fresh
    // zuvelo.log holding just the new entry, still 0600.
    const QByteArray full(10 * 1024 * 1024, 'x');
    folder.write("zuvelo.log", full);
    appendExchangeLog(when, "after");
    EXPECT_EQ(folder.read("zuvelo.log.1"), full);
    EXPECT_TRUE(folder.read("zuvelo.log").endsWith("\r\nafter\r\n"));
    EXPECT_LT(folder.read("zuvelo.log").size(), 100);
    EXPECT_EQ(mode(folder.file("zuvelo.log")), 0600);
}

// What may stand where the program keeps its log and journal, made in the program folder;
// the outside file is "outside/target".
struct Impostor
{
    const char* name;
    // Builds the impostor at path, reaching outside/target through the folder.
    std::function<void(const TestFolder&, const QString& path)> make;
};

class NotPlainLogs : public ::testing::TestWithParam<Impostor>
{
protected:
    // The 0604 mode lets expectOutsideUntouched detect a mode change as well as a write through a
    // link.
    void SetUp() override
    {
        QDir(folder.path()).mkdir("outside");
        folder.write("outside/target", "someone else's\n");
        QFile::setPermissions(folder.file("outside/target"), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ReadOther);
    }
    void make(const QString& name) { GetParam().make(folder, folder.file(name)); }
    void expectOutsideUntouched()
    {
        EXPECT_EQ(folder.read("outside/target"), "someone else's\n");
        EXPECT_EQ(mode(folder.file("outside/target")), 0604);
    }

    TestFolder folder;
};

TEST_P(NotPlainLogs, AreNeitherWrittenThroughNorWaitedOn)
{
    // appendExchangeLog must return without throwing for each impostor, while appendline below
    // must throw NotPlainFile.
    make("zuvelo.log");
    const QDateTime when(QDate(2026, 12, 13), QTime(10, 0));
    // The run goes on without its log; a pipe with no reader would block here for ever.
    EXPECT_NO_THROW(appendExchangeLog(when, "+420601234567 Hotovo"));
    expectOutsideUntouched();

    make("zuveloa.log");
    EXPECT_THROW(appendline(folder.file("zuveloa.log"), "dump"), NotPlainFile);
    expectOutsideUntouched();
}

TEST_P(NotPlainLogs, InTheJournalsPlaceRefuseTheSendAndAreReportedAtStart)
{
    make("zuvelo.journal");
    // The journal records its problem when constructed, and add must throw Error instead of
    // writing through.
    SendJournal journal(folder.file("zuvelo.journal"));
    EXPECT_FALSE(journal.problem().isEmpty());
    EXPECT_THROW(journal.add("Jan", "601234567", "Hotovo", QDateTime::currentDateTime()), Error);
    expectOutsideUntouched();
}

// The cases are a symbolic link to the outside file, a dangling link, a hard link (itself a
// regular file), a FIFO and a link to a device.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotPlainLogs,
    ::testing::Values(Impostor{"LinkOutside",
                               [](const TestFolder& f, const QString& path) {
                                   QFile::link(f.file("outside/target"), path);
                               }},
                      Impostor{"LinkToNowhere",
                               [](const TestFolder& f, const QString& path) {
                                   QFile::link(f.file("outside/missing"), path);
                               }},
                      Impostor{"SecondNameOfAFileOutside",
                               [](const TestFolder& f, const QString& path) {
                                   ::link(QFile::encodeName(f.file("outside/target")).constData(),
                                          QFile::encodeName(path).constData());
                               }},
                      Impostor{"Fifo",
                               [](const TestFolder&, const QString& path) {
                                   ::mkfifo(QFile::encodeName(path).constData(), 0600);
                               }},
                      Impostor{"LinkToADevice",
                               [](const TestFolder&, const QString& path) {
                                   QFile::link("/dev/null", path);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFiles, AreKnownByNameInTheFolderAndByAnyOtherNameAnywhere)
{
    TestFolder folder;  // the program folder
    TestFolder elsewhere;
    folder.write("zuvelo.db", "history");
    // history.csv is a symbolic link and hard.sez a hard link to the database; both must count as
    // program files under their other names.
    QFile::link(folder.file("zuvelo.db"), elsewhere.file("history.csv"));
    ::link(QFile::encodeName(folder.file("zuvelo.db")).constData(),
           QFile::encodeName(elsewhere.file("hard.sez")).constData());
    setProgramFolder(folder.path());  // the second folder took it over
    // Names match in any case and need not exist yet. Database companions, the layout and settings
    // files and the language folder count. Other files in the program folder, and a same-named
    // file elsewhere, do not.
    const struct
    {
        QString path;
        bool own;
    } rows[] = {
        {folder.file("zuvelo.db"), true},
        {folder.file("ZUVELO.DB"), true},
        {folder.file("zuvelo.journal"), true},  // not there yet, still the journal's name
        {folder.file("zuvelo.db-wal"), true},
        {folder.file("smsgrids.ini"), true},
        {folder.file("zuvelo"), true},
        {elsewhere.file("history.csv"), true},
        {elsewhere.file("hard.sez"), true},
        {folder.file("export.csv"), false},
        {folder.file("seznam.sez"), false},
        {elsewhere.file("zuvelo.db"), false},
        {folder.file("LNG"), true},  // the language folder
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isProgramFile(row.path), row.own) << row.path.toStdString();
    }
}

TEST(LayoutFiles, OneThatCannotBeReadIsNotWrittenOver)
{
    TestFolder folder;
    // With the layout file linked to an endless device, load gives no sections, save returns
    // false, and the link must still be there afterwards.
    QFile::link("/dev/zero", folder.file("smsgrids.ini"));
    LayoutFile file(folder.file("smsgrids.ini"));
    file.load();
    EXPECT_TRUE(file.sections().isEmpty());
    file.setValue("Form1", "Left", "10");
    EXPECT_FALSE(file.save());
    EXPECT_TRUE(QFileInfo(folder.file("smsgrids.ini")).isSymLink());
}

TEST(LayoutFiles, ManySectionsReadAndMatchWithoutRegardToCase)
{
    QString text;
    constexpr int kSections = 100000;
    for (int i = 0; i < kSections; ++i) {
        // Each section has Width and then width; keys() lists the pair once, under its first
        // spelling.
        text += QStringLiteral("[Form1\\TForm1grid%1]\r\nWidth=%1\r\nwidth=0\r\n").arg(i);
    }
    LayoutFile file(QString{});
    file.parse(text);
    EXPECT_EQ(file.sections().size(), kSections);
    // Of two equal keys in a layout file the later one counts.
    EXPECT_EQ(file.value("form1\\tform1GRID99999", "WIDTH"), "0");
    EXPECT_EQ(file.keys("Form1\\TForm1grid5"), QStringList{"Width"});
    // The upper-case name erases grid0 only; grid1 still reads.
    file.eraseSection("FORM1\\TFORM1GRID0");
    EXPECT_EQ(file.sections().size(), kSections - 1);
    EXPECT_EQ(file.value("Form1\\TForm1grid1", "Width"), "0");
}

}  // namespace
}  // namespace zuvelo::test
