/*
 * Runs the built executable as a portable install in a temporary program folder and checks what it
 * leaves there: the settings after an orderly SIGTERM end, the SQLite history, file permissions
 * and the update hand-over. Program copies the binary for each test. ProgramSending adds the
 * gateway simulator, settings that point at it and a separate send driver, and ProgramUpdate also
 * points the update check at the simulator. Saved settings are read back by unscrambling the
 * settings file.
 */
#include "ProgramProcess.h"
#include "common/GatewaySim.h"
#include "common/TestFolder.h"
#include "util/Processes.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"
#include "util/VersionText.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <cctype>
#include <csignal>

using namespace zuvelo;

namespace {

// The real executable copied into a temporary program folder, as a portable install.
class Program : public ::testing::Test
{
protected:
    // A copy per test keeps the build output untouched when a test replaces the executable, and
    // copying its permissions keeps it runnable.
    void SetUp() override
    {
        const QString exe = QDir(ZUVELO_BIN_DIR).filePath("zuvelo-sms");
        ASSERT_TRUE(QFile::copy(exe, folder.file("zuvelo-sms")));
        QFile::setPermissions(folder.file("zuvelo-sms"), QFile::permissions(exe));
    }

    // Starts the program, waits until it is up, then ends it as a session logout would.
    int runAndTerminate(const QStringList& arguments)
    {
        QProcess process;
        process.setProgram(folder.file("zuvelo-sms"));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        // This uses EXPECT rather than ASSERT because the function returns a value. A failure is
        // recorded, and the run still goes on to the kill.
        EXPECT_TRUE(process.waitForStarted(10000));
        EXPECT_TRUE(test::waitUntilUp(process)) << "the program did not come up";
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(20000));
        // A crash on SIGTERM shows here as an abnormal exit; the exit code only means something
        // after a normal one.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    QString settingsText() const
    {
        // The file is decoded as UTF-8 and then unscrambled; false undoes what true does where a
        // test writes the file.
        return scrambletext(decodeUtf8(folder.read("zuvelo")), kScrambleKey, false);
    }

    test::TestFolder folder;
};

}  // namespace

TEST_F(Program, StartsPrefilledAndKeepsTheFieldsAtAnOrderlyEnd)
{
    // The [moje] section is not one the program uses, yet it must be kept in the saved settings.
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                 "noveverzechb=0\r\n[moje]\r\nklic=hodnota\r\n");
    // A stale update copy, which the start must delete.
    folder.write("zuveloa", "leftover");
    // Padded, spaced and non-ASCII arguments; the phone, text and name must reappear in the saved
    // fields.
    EXPECT_EQ(runAndTerminate(
                  {" neviditelny ", "+420 777 123 456", "Zakázka je hotová", "Jan Novák", "ontop"}),
              0);

    const QString text = settingsText();
    EXPECT_TRUE(text.startsWith("[setup]\r\nlic=ano\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("phonele=+420 777 123 456\r\n"));
    EXPECT_TRUE(text.contains(QStringLiteral("smsmemo=Zakázka je hotová\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("namecb=Jan Novák\r\n")));
    EXPECT_TRUE(text.contains("[moje]\r\nklic=hodnota\r\n"));
    EXPECT_FALSE(folder.exists("zuveloa"));
}

TEST_F(Program, GarbageValuesAndBrokenLanguageFilesStillStart)
{
    QDir(folder.path()).mkdir("lng");
    folder.write("lng/Broken.lng", QByteArray("\x00\x01\x02", 3));
    // Non-numeric, negative and hex values, a line of control characters and a language file of
    // three raw bytes; none of these may stop the start.
    const QString plain = QStringLiteral(
        "[setup]\r\nlic=ano\r\nlng=Broken\r\nkreditchb=abc\r\ndeliverychb=0\r\n"
        "incomingchb=0\r\nnoveverzechb=0\r\n\x01\x02\x7f\r\n[panel]\r\np0=nan\r\n"
        "p1=-5\r\n[colors]\r\ndelivereds=0x80\r\n"
        // The credit check that the garbage option turns on must not reach a real gateway.
        "[gateway]\r\nurl=https://127.0.0.1:9\r\n");
    // A UTF-8 byte order mark precedes the scrambled text, so the reader must cope with it.
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += scrambletext(plain, kScrambleKey, true).toUtf8();
    folder.write("zuvelo", bytes);

    EXPECT_EQ(runAndTerminate({QStringLiteral("x\x01\x02"), "\t\x1b[0m"}), 0);
    const QString text = settingsText();
    // Each bad value comes back rewritten to a usable one: the credit option to 1, the colour to
    // the number shown, the language to Czech and the pane position to 0.5.
    EXPECT_TRUE(text.contains("kreditchb=1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("delivereds=8454016\r\n"));
    EXPECT_TRUE(text.contains("lng=Czech\r\n"));
    EXPECT_TRUE(text.contains("p0=0.5\r\n"));
}

namespace {

// The real program and a sending process of its own against the simulator.
class ProgramSending : public Program
{
protected:
    void SetUp() override
    {
        Program::SetUp();
        sim.reset();
        // Plain settings holding the simulator's login, the password passed through rotatetext,
        // the simulator's address and CA file, and a 20-second timeout.
        folder.write(
            "zuvelo.ini",
            "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
            "noveverzechb=0\r\nvymazatpolechb=0\r\njmenole=" +
                QByteArray(test::GatewaySimProcess::kLogin) + "\r\nheslole=" +
                rotatetext(QString::fromLatin1(test::GatewaySimProcess::kPassword)).toUtf8() +
                "\r\n[gateway]\r\nurl=" + QByteArray::fromStdString(sim.baseUrl()) +
                "\r\ncafile=" + QByteArray::fromStdString(test::GatewaySimProcess::caFile()) +
                "\r\ntimeout=20\r\n");
    }

    void startDriver(QProcess& driver, const QString& phone, const QString& text)
    {
        // The send driver is a separate executable that takes the folder, phone, text and name.
        driver.setProgram(QDir(ZUVELO_BIN_DIR).filePath("e2e_send_driver"));
        driver.setArguments({folder.path(), phone, text, QStringLiteral("Jan Novák")});
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start();
        ASSERT_TRUE(driver.waitForStarted(10000));
    }

    struct Row
    {
        QString phone;
        QString messageid;
        int status = 0;
        QString description;
    };
    std::vector<Row> outgoing() const
    {
        std::vector<Row> rows;
        {
            // Each call opens a connection of its own. The inner block drops the database and
            // query handles before removeDatabase, which wants none of them still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(folder.file("zuvelo.db"));
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec("select phone, messageid, status, description from outgoing"));
            while (query.next()) {
                rows.push_back({query.value(0).toString(), query.value(1).toString(),
                                query.value(2).toInt(), query.value(3).toString()});
            }
        }
        QSqlDatabase::removeDatabase("check");
        return rows;
    }

    test::GatewaySimProcess sim;
};

}  // namespace

TEST_F(ProgramSending, AMessageTheGatewayTookWhileTheProgramWasKilledIsInTheHistoryOnce)
{
    // A clean send leaves nothing in the journal.
    QProcess clean;
    startDriver(clean, "777000001", "Hotovo");
    ASSERT_TRUE(clean.waitForFinished(60000));
    EXPECT_TRUE(clean.readAllStandardOutput().contains("sent: Zpr"));
    EXPECT_FALSE(folder.exists("zuvelo.journal"));
    ASSERT_EQ(outgoing().size(), 1u);

    // Killed while the gateway holds the request, which it then accepts.
    sim.injectFault("send", {.kind = "delay", .delayMs = 1500});
    QProcess killed;
    startDriver(killed, "777000002", "Zakázka je hotová");
    // Waits up to ten seconds for the second request to arrive, so the kill lands while the
    // simulator is holding it.
    for (int i = 0; i < 1000 && sim.requests().size() < 2; ++i) {
        QThread::msleep(10);
    }
    ASSERT_EQ(sim.requests().size(), 2u);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    // SIGKILL gives the driver no chance to record the answer. The simulator still accepts the
    // held send, which shows below as a second sent message.
    ASSERT_TRUE(killed.waitForFinished(10000));
    for (int i = 0; i < 500 && sim.sentMessages().size() < 2; ++i) {
        QThread::msleep(10);
    }
    ASSERT_EQ(sim.sentMessages().size(), 2u);
    // Only the journal knows of the accepted message; the history still has one row.
    EXPECT_TRUE(folder.exists("zuvelo.journal"));
    EXPECT_EQ(outgoing().size(), 1u);

    // The next start of the real program writes it, once; later starts add nothing.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(runAndTerminate({}), 0);
        // Each start turns the journal into one row with no message id and then removes the
        // journal. The second pass shows that nothing is added again.
        const auto rows = outgoing();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].phone, "777000002");
        EXPECT_TRUE(rows[1].messageid.isEmpty());
        EXPECT_EQ(rows[1].status, 1000);
        EXPECT_EQ(rows[1].description, QStringLiteral("výsledek odeslání není znám"));
        EXPECT_FALSE(folder.exists("zuvelo.journal"));
    }
}

TEST_F(Program, PanePositionsSurviveRestarts)
{
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                 "noveverzechb=0\r\n[panel]\r\np0=0.3\r\np1=1\r\npsql0=0.7\r\npsql1=1\r\n");
    // Two starts in a row, the second running with what the first saved, must keep the positions
    // exactly.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(runAndTerminate({}), 0);
        const QString text = settingsText();
        EXPECT_TRUE(text.contains("p0=0.3\r\np1=1\r\npsql0=0.7\r\npsql1=1\r\n"))
            << text.toStdString();
    }
}

namespace {

// An update of the real program: the running one downloads the new version, the new
// executable's second run takes the program's place and starts it.
class ProgramUpdate : public ProgramSending
{
protected:
    void SetUp() override
    {
        ProgramSending::SetUp();
        QByteArray settings = folder.read("zuvelo.ini");
        // Adds to the ini that ProgramSending::SetUp wrote, so the update check also goes to the
        // simulator.
        settings += "[update]\r\nurl=" + QByteArray::fromStdString(sim.baseUrl()) +
                    "\r\ncafile=" + QByteArray::fromStdString(test::GatewaySimProcess::caFile()) +
                    "\r\n";
        folder.write("zuvelo.ini", settings);
    }

    // The executable with another version stamped into its marker's room.
    static QByteArray stamped(QByteArray program, const QByteArray& version)
    {
        const QByteArray prefix(kVersionMarkerPrefix.data(),
                                qsizetype(kVersionMarkerPrefix.size()));
        // Skips occurrences of the prefix that are not followed by a digit and overwrites the
        // version digits of the first real marker.
        for (qsizetype at = program.indexOf(prefix); at >= 0;
             at = program.indexOf(prefix, at + 1)) {
            const qsizetype digits = at + prefix.size();
            if (digits < program.size() &&
                std::isdigit(static_cast<unsigned char>(program[digits]))) {
                // In place: the marker's room after its NUL holds the longer text.
                const qsizetype end = program.indexOf('\0', digits);
                // Example: a 7-character version before the NUL and a 10-character new one give 10
                // characters plus a NUL, so 11 bytes replace 11. A shorter new text is NUL-padded
                // to the old length, so the size never changes.
                const QByteArray text =
                    version.leftJustified(qMax(end - digits, version.size()), '\0') + '\0';
                program.replace(digits, text.size(), text);
                return program;
            }
        }
        ADD_FAILURE() << "no version marker";
        return program;
    }

    template <typename Done>
    static bool waitFor(Done done, int seconds)
    {
        // Polls every 50 ms, seconds*20 tries in all, then checks once more so that a condition
        // met at the very end still counts.
        for (int i = 0; i < seconds * 20; ++i) {
            if (done()) {
                return true;
            }
            QThread::msleep(50);
        }
        return done();
    }
};

}  // namespace

TEST_F(ProgramUpdate, TheNewVersionReplacesTheProgramAndStarts)
{
    const QByteArray oldProgram = folder.read("zuvelo-sms");
    // The same executable with only its version text changed, so it runs like the old one but
    // reports 9.99.99.99.
    const QByteArray newProgram = stamped(oldProgram, "9.99.99.99");
    ASSERT_EQ(newProgram.size(), oldProgram.size());
    sim.setUpdate("9.99.99.99", "Oprava tisku účtenek", "čti mě.txt");
    // The new program is served under the update's file name. The copy that the later checks watch
    // is zuveloa.
    sim.setUpdateFile("zuveloa.exe", newProgram.toStdString());
    sim.setUpdateFile("čti mě.txt", "Přečti si mě\r\n");

    QProcess driver;
    driver.setProgram(QDir(ZUVELO_BIN_DIR).filePath("e2e_update_driver"));
    driver.setArguments({folder.path()});
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    driver.start();
    ASSERT_TRUE(driver.waitForFinished(120000));
    const QString output = QString::fromUtf8(driver.readAllStandardOutput());
    EXPECT_TRUE(output.contains("box: otázka: Byla nalezena aktualizace: 9.99.99.99"))
        << output.toStdString();
    EXPECT_TRUE(output.endsWith("closed\n")) << output.toStdString();
    // The old executable must be kept as the backup before it is replaced.
    EXPECT_EQ(folder.read("zuvelo.bak"), oldProgram);
    EXPECT_EQ(folder.read("čti mě.txt"), "Přečti si mě\r\n");

    // The second run copies itself over the program and starts it; the new program's start
    // deletes the update copy.
    const QString program = folder.file("zuvelo-sms");
    // Waits up to a minute, since the copying and the restart run in processes the test does not
    // wait on.
    EXPECT_TRUE(waitFor([&] { return !folder.exists("zuveloa"); }, 60));
    EXPECT_EQ(folder.read("zuvelo-sms"), newProgram);
    EXPECT_EQ(versiontext(program), "9.99.99.99");
    EXPECT_TRUE(waitFor([&] { return isprocessrunning(program); }, 10));
    EXPECT_FALSE(isprocessrunning(folder.file("zuveloa")));
    // The started program is not a child of the test, so it is ended by its path and then waited
    // for.
    endprocesses(program);
    EXPECT_TRUE(waitFor([&] { return !isprocessrunning(program); }, 30));
}

TEST_F(ProgramSending, FilesHoldingCustomersDataAreTheOwnersAlone)
{
    QProcess driver;
    startDriver(driver, "777000001", "Hotovo");
    ASSERT_TRUE(driver.waitForFinished(60000));
    // The permissions must be exactly owner read and write: no execute bit, and nothing for group
    // or others.
    for (const char* name :
         {"zuvelo", "zuvelo.db", "zuvelo.log", "zuvelo.db-wal", "zuvelo.db-shm"}) {
        if (!folder.exists(name) && QByteArray(name).contains("-")) {
            continue;  // SQLite removes these when the last connection closes
        }
        EXPECT_EQ(QFile::permissions(folder.file(name)),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                      QFileDevice::WriteUser)
            << name;
    }
}

TEST_F(Program, HostileLayoutAndLanguageFilesStillStart)
{
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                 "noveverzechb=0\r\nlng=Zero\r\n");
    // 100000 layout sections, a language file linked to the endless /dev/zero, and a FIFO with no
    // writer.
    QByteArray layout;
    for (int i = 0; i < 100000; ++i) {
        layout += "[Form1\\TForm1grid" + QByteArray::number(i) + "]\r\nWidth=10\r\n";
    }
    folder.write("smsgrids.ini", layout);
    QDir(folder.path()).mkdir("lng");
    QFile::link("/dev/zero", folder.file("lng/Zero.lng"));
    ::mkfifo(QFile::encodeName(folder.file("lng/Fifo.lng")).constData(), 0600);

    // Up (its start-up did not hang on them) and ended in order.
    EXPECT_EQ(runAndTerminate({}), 0);
    // The unreadable language falls back to Czech, and the huge layout is written back whole, down
    // to its last section.
    EXPECT_TRUE(settingsText().contains("lng=Czech\r\n")) << settingsText().toStdString();
    EXPECT_TRUE(folder.read("smsgrids.ini").contains("[Form1\\TForm1grid99999]\r\n"));
}

TEST_F(Program, APipeInTheLogsPlaceNeitherBlocksTheStartNorIsWritten)
{
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                 "noveverzechb=0\r\n");
    // A damaged journal line makes the start-up write a line to the log.
    folder.write("zuvelo.journal", "0123456789abcdef {\"op\":\"add\"}\n");
    // A named pipe with no reader sits where the log goes, so opening it for writing could block.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("zuvelo.log")).constData(), 0600), 0);
    EXPECT_EQ(runAndTerminate({}), 0);
    struct stat info = {};
    // lstat looks at the path itself: it must still be the pipe, not a file written in its place.
    ASSERT_EQ(::lstat(QFile::encodeName(folder.file("zuvelo.log")).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}
