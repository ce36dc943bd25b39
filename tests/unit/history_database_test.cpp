/*
 * Tests the start-up path of HistoryDatabase::open. The path picks between a local file and a host
 * server, reports each failure in message boxes, may ask for a login, and may write options for
 * the next start. ScriptedNotifier records each box and answers questions in turn, and
 * ScriptedLogin records each login prompt and returns a fixed answer. The StartWithHistory fixture
 * builds every OpenRequest from in-memory settings and a settings file in a temporary folder,
 * which also serves as the program folder. Each test checks the outcome, the effective connection
 * string, the options saved in the settings file and the exact order of the boxes. The ODBC tests
 * skip when the needed drivers are missing.
 */
#include "common/ScriptedNotifier.h"
#include "common/TestFolder.h"
#include "store/ConnectionFile.h"
#include "store/DatabaseConnection.h"
#include "store/DatabaseKind.h"
#include "store/HistoryDatabase.h"
#include "store/LocalFile.h"
#include "store/OdbcDrivers.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/ProgramFolder.h"
#include "util/Scrambler.h"
#include "util/SettingsFile.h"
#include "util/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStringEncoder>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace zuvelo;
using zuvelo::test::ScriptedNotifier;
using zuvelo::test::TestFolder;

namespace {

// Records the database, user and password the prompt was prefilled with, then returns answer. An
// empty answer acts as a cancelled dialog: the start then ends with loginCancelledText.
class ScriptedLogin final : public LoginPrompt
{
public:
    std::optional<Credentials> ask(const QString& database, const QString& user,
                                   const QString& password) override
    {
        asked.append({database, user, password});
        return answer;
    }

    std::optional<Credentials> answer;
    QList<QStringList> asked;
};

using Box = ScriptedNotifier::Box;

// Builds an expected box. The caption goes through dmText, so expected and recorded captions come
// from the same text table.
Box box(Txt caption, const QString& text, BoxIcon icon)
{
    return {dmText(caption), text, icon};
}

// The sizes are compared with ASSERT first, so the loop never indexes past the shorter list.
// SCOPED_TRACE names the box at fault.
void expectBoxes(const QList<Box>& actual, const QList<Box>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].caption, expected[i].caption);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].icon, expected[i].icon);
    }
}

// The loaded settings choose the host server, and the sms section is there so tests can check that
// a rewritten settings file keeps other sections. The acceschb and mssqlchb arguments of start,
// not these lines, decide the kind.
class StartWithHistory : public testing::Test
{
protected:
    StartWithHistory()
    {
        m_settings.loadLines(
            {"[setup]", "acceschb=0", "mssqlchb=1", "lic=ano", "[sms]", "phonele=777123456"});
    }

    // Every pointer in the request refers to a fixture member, so the members outlive each open
    // call. Tests that pass no driver lister send an empty one.
    OpenResult start(bool acceschb, bool mssqlchb, bool showlogin = false,
                     OdbcDriverLister drivers = {})
    {
        OpenRequest request;
        request.acceschb = acceschb;
        request.mssqlchb = mssqlchb;
        request.showlogin = showlogin;
        request.settings = &m_settings;
        request.settingsFile = &m_settingsFile;
        request.notifier = &m_notifier;
        request.loginPrompt = &m_login;
        request.odbcDrivers = std::move(drivers);
        return m_history.open(request);
    }

    // Starts with only the host option set.
    OpenResult startHost(bool showlogin = false, OdbcDriverLister drivers = {})
    {
        return start(false, true, showlogin, std::move(drivers));
    }

    // The settings file as the next start reads it; empty when none was written.
    QString savedOption(const char* key) const
    {
        // With no settings file in the folder, the result is empty, so "nothing written" and an
        // empty value compare the same in the tests.
        if (!m_folder.exists("zuvelo")) {
            return {};
        }
        return SettingsFile(m_folder.path()).read().value("setup", key);
    }

    void writeUdl(const QString& constr) const
    {
        // A data link file is written as UTF-16LE with a byte order mark and the usual header and
        // comment lines before the string. Each call overwrites the previous file.
        QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        m_folder.write("mssql.udl",
                       utf16.encode("[oledb]\r\n; Everything after this line is an OLE DB "
                                    "initstring\r\n" +
                                    constr + "\r\n"));
    }

    // Clears what the notifier and the login prompt recorded between rows. The login answer and
    // queued notifier answers stay as they are.
    void resetBoxes()
    {
        m_notifier.boxes.clear();
        m_login.asked.clear();
    }

    Dm m_dm{QString()};
    TestFolder m_folder;
    ScriptedNotifier m_notifier;
    ScriptedLogin m_login;
    SettingsStore m_settings;
    // m_folder is declared before this member, so its path exists when the settings file object is
    // built from it.
    SettingsFile m_settingsFile{m_folder.path()};
    HistoryDatabase m_history;
};

// A static empty list, so the lambda returned below captures nothing and never reports a driver.
const QStringList kNoDrivers;
OdbcDriverLister noDrivers()
{
    return [] { return kNoDrivers; };
}

// Produces the exact error text a host start reports when no ODBC driver fits, by opening a
// connection with the empty driver list. The result is empty if no error is thrown.
QString noDriverCause()
{
    try {
        DatabaseConnection("Provider=SQLNCLI11;Data Source=s;Initial Catalog=v", noDrivers());
    } catch (const Error& error) {
        return error.text();
    }
    return {};
}

// Both Qt's QODBC plugin and an installed ODBC driver named SQLite3 must be present.
bool sqliteOdbcAvailable()
{
    return QSqlDatabase::isDriverAvailable("QODBC") && installedOdbcDrivers().contains("SQLite3");
}

// A user data source of the SQLite ODBC driver, seen by this process only.
class OdbcDataSource
{
public:
    // Writes an odbc.ini whose data source points at host.db in the test folder, then sets ODBCINI
    // to that file. The destructor unsets ODBCINI; it does not restore an earlier value.
    OdbcDataSource(const TestFolder& folder, const QString& name)
    {
        folder.write(
            "odbc.ini",
            ("[" + name + "]\nDriver=SQLite3\nDatabase=" + folder.file("host.db") + "\n").toUtf8());
        qputenv("ODBCINI", folder.file("odbc.ini").toLocal8Bit());
    }
    ~OdbcDataSource() { qunsetenv("ODBCINI"); }
};

}  // namespace

// ---- choice of kind and the settings tab ------------------------------------------------

TEST_F(StartWithHistory, LocalFileWinsWhenBothOrNeitherOptionIsSet)
{
    struct Row
    {
        bool acceschb;
        bool mssqlchb;
        DatabaseKind kind;
        KindOptions options;
    };
    const Row rows[] = {
        {true, false, DatabaseKind::LocalFile, {true, false}},
        {true, true, DatabaseKind::LocalFile, {true, false}},
        {false, false, DatabaseKind::LocalFile, {false, false}},
        {false, true, DatabaseKind::HostServer, {false, true}},
    };
    // The rows show the choice: the local file wins whenever acceschb is set, even together with
    // mssqlchb, and also when neither is set. Only mssqlchb alone picks the host. Every local row
    // also starts for real and must create zuvelo.db with no box.
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.acceschb << row.mssqlchb);
        const KindChoice choice = chooseDatabaseKind({row.acceschb, row.mssqlchb});
        EXPECT_EQ(choice.kind, row.kind);
        EXPECT_EQ(choice.options.acceschb, row.options.acceschb);
        EXPECT_EQ(choice.options.mssqlchb, row.options.mssqlchb);
        // Only local rows are started, because a host start needs a connection file this test does
        // not write.
        if (row.kind == DatabaseKind::LocalFile) {
            const OpenResult result = start(row.acceschb, row.mssqlchb);
            EXPECT_EQ(result.outcome, OpenOutcome::Opened);
            EXPECT_EQ(result.kind, DatabaseKind::LocalFile);
            EXPECT_TRUE(m_folder.exists("zuvelo.db"));
            EXPECT_TRUE(m_notifier.boxes.isEmpty());
        }
    }
}

// Checking one option clears the other, and clearing one sets the other. Every click ends with the
// restart notice. Checking the host option with no connection file in the folder adds a warning
// before that notice.
TEST_F(StartWithHistory, SettingsTabOptionsExcludeEachOtherAndWarnWithoutConnectionFile)
{
    const Box restart =
        box(Txt::InformationCaption, dmText(Txt::AfterRestart), BoxIcon::Information);
    const Box noFile =
        box(Txt::WarningCaption, dmText(Txt::HostConnectionMissing), BoxIcon::Warning);
    struct Row
    {
        const char* name;
        bool host;     // the host option was clicked, else the local one
        bool checked;  // its state after the click
        bool udl;      // a connection file is there
        KindOptions options;
        QList<Box> boxes;
    };
    const Row rows[] = {
        {"LocalOn", false, true, false, {true, false}, {restart}},
        {"LocalOff", false, false, false, {false, true}, {restart}},
        {"HostOnWithoutFile", true, true, false, {false, true}, {noFile, restart}},
        {"HostOnWithFile", true, true, true, {false, true}, {restart}},
        {"HostOff", true, false, false, {true, false}, {restart}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, so a connection file from one row cannot reach the next.
        // The warning case tests only that mssql.sdl exists; its content "x" is never read.
        const TestFolder folder;
        if (row.udl) {
            folder.write("mssql.sdl", "x");
        }
        m_notifier.boxes.clear();
        const KindOptions options = row.host
                                        ? mssqlchbMouseUp(row.checked, folder.path(), m_notifier)
                                        : acceschbMouseUp(row.checked, m_notifier);
        EXPECT_EQ(options.acceschb, row.options.acceschb);
        EXPECT_EQ(options.mssqlchb, row.options.mssqlchb);
        expectBoxes(m_notifier.boxes, row.boxes);
    }
}

// ---- the local file ---------------------------------------------------------------------

TEST_F(StartWithHistory, LocalFileThatCannotBeUsedIsLeftAsItWas)
{
    QByteArray notSqlite("This is a letter to the customer, not a history database.\r\n");
    notSqlite = notSqlite.repeated(40);
    struct Row
    {
        const char* name;
        std::function<void()> prepare;
        int message;
        const char* mentions;
    };
    const Row rows[] = {
        {"NotAnSqliteFile", [&] { m_folder.write("zuvelo.db", notSqlite); }, 19, "not a database"},
        {"CannotBeCreated", [&] { setProgramFolder(m_folder.file("missing/")); }, 18, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetBoxes();
        QFile::remove(m_folder.file("zuvelo.db"));
        // prepare either writes non-SQLite text into zuvelo.db or points the program folder at a
        // subfolder that does not exist.
        row.prepare();
        const OpenResult result = start(true, false);
        // The program folder is put back right after the start, before any expectation can fail,
        // so later rows and the settings file still use the test folder.
        setProgramFolder(m_folder.path());
        EXPECT_EQ(result.outcome, OpenOutcome::EndProgram);
        EXPECT_FALSE(m_history.isOpen());
        ASSERT_EQ(m_notifier.boxes.size(), 1);
        EXPECT_EQ(m_notifier.boxes[0].caption, dmText(Txt::ErrorCaption));
        EXPECT_EQ(m_notifier.boxes[0].icon, BoxIcon::Error);
        // The box text is the row's message, a space, and then a cause that is not empty.
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(Dm::instance().text(row.message) + ' '));
        EXPECT_GT(m_notifier.boxes[0].text.size(), Dm::instance().text(row.message).size() + 1);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(QLatin1String(row.mentions)))
            << m_notifier.boxes[0].text.toStdString();
        // A failed start must neither create the missing folder nor write a settings file.
        EXPECT_FALSE(m_folder.exists("missing"));
        EXPECT_FALSE(m_folder.exists("zuvelo"));
    }
    QFile::remove(m_folder.file("zuvelo.db"));
    // A directory named zuvelo.db is refused with "is not a file" after the cannot-connect text.
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("zuvelo.db"));
    resetBoxes();
    EXPECT_EQ(start(true, false).outcome, OpenOutcome::EndProgram);
    expectBoxes(m_notifier.boxes, {box(Txt::ErrorCaption,
                                       dmText(Txt::CannotConnect) + ' ' +
                                           m_folder.file("zuvelo.db") + " is not a file.",
                                       BoxIcon::Error)});
}

TEST_F(StartWithHistory, NotAnSqliteFileIsNeverOverwritten)
{
    const QByteArray letter = QByteArray("Dear customer, your phone is repaired.\n").repeated(100);
    m_folder.write("zuvelo.db", letter);
    // The second attempt shows that an earlier refusal leaves nothing behind that would let a
    // later start replace the file. The bytes are compared exactly.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(start(true, false).outcome, OpenOutcome::EndProgram);
    }
    EXPECT_EQ(m_folder.read("zuvelo.db"), letter);
}

TEST_F(StartWithHistory, ReadOnlyFileEndsTheStartBeforeAnythingIsLost)
{
    {
        // Creates a real database with one row. The connection closes at the end of this block,
        // before the file is snapshotted and made read-only.
        ASSERT_EQ(createlocalfile(m_folder.file("zuvelo.db")), QString());
        const DatabaseConnection connection(localConnectionString(m_folder.file("zuvelo.db")));
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec("create table outgoing(id integer primary key, sms text)"));
        ASSERT_TRUE(query.exec("insert into outgoing(sms) values('kept')"));
    }
    const QByteArray before = m_folder.read("zuvelo.db");
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.file("zuvelo.db")).constData(), 0444), 0);
    // The folder stays writable: only the file itself is read-only, and it is in WAL mode
    // already, so nothing but a write shows it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_folder.path()).constData(), 0777), 0);
    // Root writes whatever the permissions say, so the start runs as nobody in a child.
    EXPECT_EXIT(
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                std::_Exit(3);
            }
            const OpenResult result = start(true, false);
            const bool ok = result.outcome == OpenOutcome::EndProgram &&
                            m_notifier.boxes.size() == 1 &&
                            m_notifier.boxes[0].text.startsWith(dmText(Txt::CannotConnect) + ' ') &&
                            m_notifier.boxes[0].text.contains("readonly");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Back in the parent, the read-only file must be byte-for-byte unchanged. The folder mode is
    // then narrowed again.
    EXPECT_EQ(m_folder.read("zuvelo.db"), before);
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0700);
}

// Without showlogin, the local file opens with no prompt. With showlogin, the answer is appended
// as User ID and Password to the local connection string, and a worker connection accepts that
// string. A cancelled prompt ends the program with one error box.
TEST_F(StartWithHistory, LoginOnTheLocalFileIsAskedOnlyWithShowlogin)
{
    EXPECT_EQ(start(true, false).outcome, OpenOutcome::Opened);
    EXPECT_TRUE(m_login.asked.isEmpty());

    m_login.answer = Credentials{"novak", "tajne"};
    const OpenResult result = start(true, false, true);
    EXPECT_EQ(result.outcome, OpenOutcome::Opened);
    ASSERT_EQ(m_login.asked.size(), 1);
    EXPECT_EQ(result.effectiveconstr,
              localConnectionString(m_folder.file("zuvelo.db")) + ";User ID=novak;Password=tajne");
    // Workers open the same file with it.
    EXPECT_NO_THROW(DatabaseConnection::forWorker(result.effectiveconstr, false));

    resetBoxes();
    m_login.answer.reset();
    EXPECT_EQ(start(true, false, true).outcome, OpenOutcome::EndProgram);
    expectBoxes(m_notifier.boxes,
                {box(Txt::ErrorCaption,
                     dmText(Txt::CannotConnect) + ' ' + HistoryDatabase::loginCancelledText(),
                     BoxIcon::Error)});
}

// ---- the host database ------------------------------------------------------------------

TEST_F(StartWithHistory, MissingConnectionFileOffersTheLocalFileAndEnds)
{
    // A host start with no connection file asks whether to switch to the local file, and always
    // ends the program. A yes writes acceschb=1 and mssqlchb=0 while keeping the sms section, then
    // shows the ending notice. A no writes nothing. If a directory blocks the settings file, the
    // write fails and an error box replaces the notice. No row creates zuvelo.db.
    struct Row
    {
        const char* name;
        bool yes;
        bool settingsWritable;
        const char* acceschb;  // as written for the next start; empty: nothing written
    };
    const Row rows[] = {
        {"Yes", true, true, "1"},
        {"No", false, true, ""},
        {"YesButTheFileCannotBeWritten", true, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both a file and a directory named zuvelo are removed, because the previous row may have
        // left either one.
        QFile::remove(m_folder.file("zuvelo"));
        QDir(m_folder.file("zuvelo")).removeRecursively();
        if (!row.settingsWritable) {
            QDir(m_folder.path()).mkdir("zuvelo");
        }
        resetBoxes();
        m_notifier.answerNext(row.yes);
        const OpenResult result = startHost();
        EXPECT_EQ(result.outcome, OpenOutcome::EndProgram);
        EXPECT_EQ(result.kind, DatabaseKind::HostServer);
        QList<Box> expected = {
            box(Txt::QuestionCaption, dmText(Txt::HostFileMissing), BoxIcon::Question)};
        if (row.settingsWritable) {
            expected.append(
                box(Txt::InformationCaption, dmText(Txt::EndingNow), BoxIcon::Information));
        } else {
            ASSERT_EQ(m_notifier.boxes.size(), 2);
            // The write error's text is copied from what was recorded, so for that box only the
            // caption and icon are checked.
            expected.append(box(Txt::ErrorCaption, m_notifier.boxes[1].text, BoxIcon::Error));
        }
        expectBoxes(m_notifier.boxes, expected);
        if (row.settingsWritable) {
            EXPECT_EQ(savedOption("acceschb"), QLatin1String(row.acceschb));
        }
        // A non-empty acceschb marks the row where the settings were written.
        if (*row.acceschb) {
            EXPECT_EQ(savedOption("mssqlchb"), "0");
            EXPECT_EQ(m_settingsFile.read().value("sms", "phonele"), "777123456");
        }
        EXPECT_FALSE(m_folder.exists("zuvelo.db"));
    }
}

// Each connection source here ends the start with the no-database warning before any login is
// asked. The sources are a string with no catalog, an empty or quoted-empty catalog, an empty or
// binary file, and an mssql.sdl that is not scrambled. The box pairs the error caption with a
// warning icon, and nothing is saved for the next start.
TEST_F(StartWithHistory, StringWithoutCatalogEndsWithTheCatalogWarning)
{
    struct Row
    {
        const char* name;
        const char* file;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"NoCatalog", "mssql.udl", "Provider=SQLNCLI11.1;Data Source=DILNA;User ID=sa;Password=x"},
        {"EmptyCatalog", "mssql.udl",
         "Provider=SQLNCLI11.1;Data Source=DILNA;Initial Catalog=;User ID=sa;Password=x"},
        {"EmptyQuotedCatalog", "mssql.udl",
         "Provider=SQLOLEDB.1;Data Source=DILNA;Initial Catalog=\"\";User ID=sa;Password=x"},
        {"EmptyFile", "mssql.udl", ""},
        {"BinaryFile", "mssql.udl", QByteArray("\x00\x01\xFF\xFE\x80\x81", 6).repeated(50)},
        {"NotScrambled", "mssql.sdl",
         "Provider=SQLNCLI11.1;Data Source=DILNA;Initial Catalog=varnok;User ID=sa;Password=x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(m_folder.file("mssql.udl"));
        QFile::remove(m_folder.file("mssql.sdl"));
        m_folder.write(row.file, row.bytes);
        resetBoxes();
        EXPECT_EQ(startHost().outcome, OpenOutcome::EndProgram);
        expectBoxes(m_notifier.boxes,
                    {box(Txt::ErrorCaption, dmText(Txt::HostNamesNoDatabase), BoxIcon::Warning)});
        EXPECT_TRUE(m_login.asked.isEmpty());
        EXPECT_EQ(savedOption("acceschb"), QString());
    }
}

// A login is asked only for an SQL login with no stored password, or when showlogin is set.
// Trusted and LocalDB strings are used as they are. The answer replaces the User ID value where it
// stands and replaces Password, or appends it at the end when absent. With SQLNCLI providers the
// quotes around values are removed; other providers keep them. Every row then fails for lack of a
// driver and offers the local file.
TEST_F(StartWithHistory, LoginIsAskedWhenTheStringCannotLogInByItself)
{
    // No SQL Server driver here: the opening fails just after the login step.
    struct Row
    {
        const char* name;
        const char* constr;
        bool showlogin;
        bool asked;
        const char* effectiveconstr;
    };
    const Row rows[] = {
        {"Trusted",
         "Provider=SQLNCLI11.1;Integrated Security=SSPI;Initial Catalog=varnok;Data Source=DILNA",
         false, false,
         "Provider=SQLNCLI11.1;Integrated Security=SSPI;Initial Catalog=varnok;Data Source=DILNA"},
        {"LocalDb",
         "Provider=SQLNCLI11.1;Data Source=(localdb)\\MSSQLLocalDB;Initial Catalog=varnok", false,
         false, "Provider=SQLNCLI11.1;Data Source=(localdb)\\MSSQLLocalDB;Initial Catalog=varnok"},
        {"SqlLoginWithoutPassword",
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=sa;Initial Catalog=varnok", false, true,
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=novak;Initial Catalog=varnok;"
         "Password=Nove"},
        {"StoredPassword",
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=sa;Password=Stare;Initial Catalog=varnok",
         false, false,
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=sa;Password=Stare;Initial Catalog=varnok"},
        {"StoredPasswordWithShowlogin",
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=sa;Password=Stare;Initial Catalog=varnok",
         true, true,
         "Provider=SQLOLEDB.1;Data Source=DILNA;User ID=novak;Password=Nove;Initial "
         "Catalog=varnok"},
        {"SqlncliQuotesGo",
         "Provider=SQLNCLI11.1;Integrated Security=\"\";Data Source=DILNA;"
         "Initial Catalog=\"varnok\";Trusted_Connection=yes",
         false, false,
         "Provider=SQLNCLI11.1;Integrated Security=;Data Source=DILNA;Initial Catalog=varnok;"
         "Trusted_Connection=yes"},
        {"OtherProviderKeepsQuotes",
         "Provider=MSOLEDBSQL;Data Source=DILNA;Initial Catalog=\"varnok\";Trusted_Connection=yes",
         false, false,
         "Provider=MSOLEDBSQL;Data Source=DILNA;Initial Catalog=\"varnok\";Trusted_Connection=yes"},
    };
    // One answer serves all rows. Rows that expect no prompt show that the answer was not used.
    m_login.answer = Credentials{"novak", "Nove"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeUdl(row.constr);
        resetBoxes();
        const OpenResult result = startHost(row.showlogin, noDrivers());
        EXPECT_EQ(result.outcome, OpenOutcome::EndProgram);
        EXPECT_EQ(result.effectiveconstr, QString::fromUtf8(row.effectiveconstr));
        EXPECT_EQ(m_login.asked.size(), row.asked ? 1 : 0);
        expectBoxes(
            m_notifier.boxes,
            {box(Txt::ErrorCaption, dmText(Txt::HostConnectFailed) + ' ' + noDriverCause(),
                 BoxIcon::Error),
             box(Txt::QuestionCaption, dmText(Txt::OfferLocalDatabase), BoxIcon::Question)});
    }
    // The dialog comes prefilled from the string.
    writeUdl("Provider=SQLOLEDB.1;Data Source=DILNA;User ID=Servis;Initial Catalog=varnok");
    resetBoxes();
    m_login.answer.reset();
    startHost(false, noDrivers());
    ASSERT_EQ(m_login.asked.size(), 1);
    // The prompt is prefilled with the catalog, the user and an empty password, in that order.
    EXPECT_EQ(m_login.asked[0], QStringList({"varnok", "Servis", ""}));
    expectBoxes(m_notifier.boxes,
                {box(Txt::ErrorCaption,
                     dmText(Txt::HostConnectFailed) + ' ' + HistoryDatabase::loginCancelledText(),
                     BoxIcon::Error),
                 box(Txt::QuestionCaption, dmText(Txt::OfferLocalDatabase), BoxIcon::Question)});
}

// Opens the host through an ODBC data source backed by SQLite. The connection itself succeeds.
// Then the first session statement containing SET fails, so the start stops with one box captioned
// with the program name, yet the history database stays open and usable. The catalog becomes the
// reported database name.
TEST_F(StartWithHistory, HostDataSourceOpensThroughOdbcUpToTheServerDialect)
{
    if (!sqliteOdbcAvailable()) {
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    }
    const OdbcDataSource source(m_folder, "zuvelotest");
    const QString constr = QStringLiteral(
        "Provider=MSDASQL.1;Persist Security Info=False;User ID=sa;Password=Stare;"
        "Data Source=zuvelotest;Initial Catalog=main");
    struct Row
    {
        const char* name;
        std::function<void()> prepare;
        bool showlogin;
        QString effectiveconstr;
    };
    const Row rows[] = {
        {"DataLinkFile", [&] { writeUdl(constr); }, false, constr},
        {"ScrambledFile",
         [&] {
             QFile::remove(m_folder.file("mssql.udl"));
             m_folder.write("mssql.sdl", scrambletext(constr, kScrambleKey, true).toLatin1());
         },
         false, constr + "\r\n"},
        {"DataLinkBeatsScrambled",
         [&] {
             writeUdl(constr);
             // When both files exist, the data link file is used. The scrambled file holds text
             // that could not be used, so reading it would change the outcome.
             m_folder.write("mssql.sdl", "not scrambled and not used");
         },
         false, constr},
        {"Showlogin", [&] { writeUdl(constr); }, true,
         "Provider=MSDASQL.1;Persist Security Info=False;User ID=novak;Password=Nove;"
         "Data Source=zuvelotest;Initial Catalog=main"},
    };
    m_login.answer = Credentials{"novak", "Nove"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.prepare();
        resetBoxes();
        const OpenResult result = startHost(row.showlogin);
        // The connection is up; SQLite then refuses the first T-SQL session statement.
        EXPECT_EQ(result.outcome, OpenOutcome::StopStartup);
        EXPECT_EQ(result.effectiveconstr, row.effectiveconstr);
        EXPECT_EQ(m_login.asked.size(), row.showlogin ? 1 : 0);
        ASSERT_EQ(m_notifier.boxes.size(), 1);
        EXPECT_EQ(m_notifier.boxes[0].caption, "zuvelo");
        EXPECT_TRUE(m_notifier.boxes[0].text.contains("SET"))
            << m_notifier.boxes[0].text.toStdString();
        ASSERT_TRUE(m_history.isOpen());
        EXPECT_EQ(QSqlDatabase::database(result.connectionName, false).driverName(), "QODBC");
        QSqlQuery query(m_history.database());
        EXPECT_TRUE(query.exec("create table if not exists probe(x)"));
        EXPECT_EQ(result.databaseName, "main");
    }
    // The probe table went through the data source, so host.db now holds data.
    EXPECT_TRUE(QFileInfo(m_folder.file("host.db")).size() > 0);

    // A worker opens its own connection; without a catalog it selects the host database first.
    EXPECT_NO_THROW(DatabaseConnection::forWorker(constr, true));
    try {
        // Without a catalog, a worker runs a USE statement first. SQLite rejects that statement,
        // so the error text must mention USE.
        DatabaseConnection::forWorker("Provider=MSDASQL.1;Data Source=zuvelotest", true);
        ADD_FAILURE() << "USE varnok ran on SQLite";
    } catch (const Error& error) {
        EXPECT_TRUE(error.text().contains("USE")) << error.what();
    }
}

// The data link names a data source that is not defined, so the driver's "not found" message
// becomes the cause in the first box, and the local file is offered next. A yes adds the ending
// notice and saves the local option for the next start. A no saves nothing.
TEST_F(StartWithHistory, HostThatCannotBeOpenedOffersTheLocalFile)
{
    if (!QSqlDatabase::isDriverAvailable("QODBC")) {
        GTEST_SKIP() << "the Qt ODBC driver is not installed";
    }
    // ODBCINI points at a valid file, so the failure comes from the unknown data source name in
    // the string, not from a missing configuration.
    const OdbcDataSource source(m_folder, "zuvelotest");
    writeUdl("Provider=MSDASQL.1;User ID=sa;Password=x;Data Source=nosuchdsn;Initial Catalog=v");
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        resetBoxes();
        m_notifier.answerNext(yes);
        EXPECT_EQ(startHost().outcome, OpenOutcome::EndProgram);
        EXPECT_FALSE(m_history.isOpen());
        ASSERT_GE(m_notifier.boxes.size(), 2);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(dmText(Txt::HostConnectFailed) + ' '));
        EXPECT_TRUE(m_notifier.boxes[0].text.contains("Data source name not found"))
            << m_notifier.boxes[0].text.toStdString();
        QList<Box> expected = {
            box(Txt::ErrorCaption, m_notifier.boxes[0].text, BoxIcon::Error),
            box(Txt::QuestionCaption, dmText(Txt::OfferLocalDatabase), BoxIcon::Question)};
        if (yes) {
            expected.append(
                box(Txt::InformationCaption, dmText(Txt::EndingNow), BoxIcon::Information));
        }
        expectBoxes(m_notifier.boxes, expected);
        EXPECT_EQ(savedOption("acceschb"), yes ? "1" : "");
        EXPECT_EQ(savedOption("mssqlchb"), yes ? "0" : "");
    }
}
