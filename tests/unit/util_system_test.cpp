/*
 * Exercises the system helpers against the live machine and against fed-in data: finding and
 * ending processes by name or path, the online check and its override, default-route detection
 * from routing-table text, and file launching. The process tests look for the test binary itself
 * and for a renamed copy of /bin/sleep started as a child. Fixtures reset the online override and
 * the launch handler in TearDown, so each test leaves the process-wide state as it found it. The
 * route tests build text in the column layouts of /proc/net/route and /proc/net/ipv6_route, and
 * pass a callback that decides which interfaces are up.
 */
#include "common/TestFolder.h"
#include "util/Launch.h"
#include "util/NetState.h"
#include "util/Processes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QUuid>

namespace zuvelo {
namespace {

using test::TestFolder;

// Flips only ASCII letters, so "Zs1" becomes "zS1" and other characters stay as they are; this
// lets a test ask for a name in a letter case it does not have on disk.
QString swapAsciiCase(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= u'a' && ch <= u'z') {
            ch = ch.toUpper();
        } else if (ch >= u'A' && ch <= u'Z') {
            ch = ch.toLower();
        }
    }
    return result;
}

// The running test binary is the one process sure to exist. Asking for it by file name and by full
// path, in three letter cases, expects a case-insensitive match.
TEST(Isprocessrunning, FindsOwnExecutableByNameOrPathInAnyLetterCase)
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).fileName();
    for (const QString& asked :
         {name, swapAsciiCase(name), name.toUpper(), path, swapAsciiCase(path)}) {
        EXPECT_TRUE(isprocessrunning(asked)) << asked.toStdString();
    }
    // An empty name, the name one character short, the name one character long, and the right name
    // in a folder that does not exist must all miss. So the match is on the whole name and, for
    // paths, on the whole path.
    for (const QString& asked : {QString(), name.left(name.size() - 1), name + QLatin1Char('x'),
                                 QLatin1String("/no/such/") + name}) {
        EXPECT_FALSE(isprocessrunning(asked)) << asked.toStdString();
    }
}

TEST(Endprocesses, EndsAChildStartedUnderAUniqueName)
{
    TestFolder folder;
    // A unique name, so no other process on the machine is touched.
    const QString name = QStringLiteral("zs") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // "zs" plus 12 hex digits is 14 characters, within the 15 that Linux keeps of a process name,
    // so the copy can be found by its name.
    const QString program = folder.file(name);
    // A copy of /bin/sleep under this name gives a long-lived child whose name matches nothing
    // else. The owner-execute bit lets it be started directly.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

    // Before the child starts, nothing has the name, and endprocesses reports false when it ended
    // nothing.
    EXPECT_FALSE(isprocessrunning(name));
    EXPECT_FALSE(endprocesses(name));

    QProcess child;
    // Sleeping 300 seconds keeps the child alive well past the test unless something ends it.
    child.start(program, {QStringLiteral("300")});
    ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
    EXPECT_TRUE(isprocessrunning(swapAsciiCase(name)));

    // Ending by the swapped-case name must still reach the child. The exit status then shows that
    // a signal ended it rather than its own exit, and a second call finds nothing left.
    EXPECT_TRUE(endprocesses(swapAsciiCase(name)));
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);  // ended by a signal
    EXPECT_FALSE(isprocessrunning(name));
    EXPECT_FALSE(endprocesses(name));
}

class Online : public ::testing::Test
{
protected:
    // Clears the override after each test, so a failing expectation cannot leave later tests with
    // a forced answer.
    void TearDown() override { setOnlineOverride(std::nullopt); }
};

TEST_F(Online, OverrideForcesTheAnswerUntilCleared)
{
    // The real answer is read first, so clearing the override can be checked against it rather
    // than against a fixed value.
    const bool system = isonline();
    setOnlineOverride(true);
    EXPECT_TRUE(isonline());
    setOnlineOverride(false);
    EXPECT_FALSE(isonline());
    setOnlineOverride(std::nullopt);
    EXPECT_EQ(isonline(), system);
}

TEST_F(Online, OverrideSeenByOtherThreads)
{
    setOnlineOverride(false);
    // Starts as true, so the check fails if the worker never writes it.
    bool seen = true;
    // The override set on this thread must be what isonline returns on a freshly started thread;
    // the wait for that thread is bounded at 10 seconds.
    std::unique_ptr<QThread> worker(QThread::create([&seen] { seen = isonline(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_FALSE(seen);
}

// The header row of the /proc/net/route layout, put in front of most of the IPv4 tables below.
const QByteArray kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one tab-separated IPv4 route line in the header's column order. The gateway and trailing
// counters are fixed, so rows differ only in interface, destination, flags and mask.
QByteArray ipv4Route(const char* iface, const char* destination, const char* flags,
                     const char* mask)
{
    return QByteArray(iface) + '\t' + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask +
           "\t0\t0\t0\n";
}

// Builds one space-separated line in the /proc/net/ipv6_route layout: destination and prefix
// length first, then fixed source, next-hop and counter fields, then flags and interface.
QByteArray ipv6Route(const char* destination, const char* length, const char* flags,
                     const char* iface)
{
    return QByteArray(destination) + ' ' + length +
           " 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 "
           "00000002 00000000 " +
           flags + "     " + iface + '\n';
}

// Each row supplies an IPv4 table, an IPv6 table and a set of up interfaces. The rows expect true
// only for a default route, in either family, on an up interface other than loopback that covers
// all addresses and is not rejected.
TEST(HasDefaultRoute, TableOfRoutingTables)
{
    const char* any6 = "00000000000000000000000000000000";
    const QByteArray ipv4Local = ipv4Route("eth0", "000200C0", "0001", "00FFFFFF");
    // The unreachable default route the kernel keeps on the loopback interface.
    const QByteArray ipv6Reject = ipv6Route(any6, "00", "00200200", "lo");
    const struct
    {
        const char* what;
        QByteArray ipv4;
        QByteArray ipv6;
        QSet<QString> up;
        bool expected;
    } rows[] = {
        {"IPv4 default on an interface that is up",
         kIpv4Header + ipv4Route("eth0", "00000000", "0003", "00000000") + ipv4Local,
         ipv6Reject,
         {"eth0"},
         true},
        {"IPv4 default on an interface that is down",
         kIpv4Header + ipv4Route("eth0", "00000000", "0003", "00000000"),
         ipv6Reject,
         {},
         false},
        {"IPv4 default route not up",
         kIpv4Header + ipv4Route("eth0", "00000000", "0002", "00000000"),
         {},
         {"eth0"},
         false},
        {"IPv4 default on loopback",
         kIpv4Header + ipv4Route("lo", "00000000", "0001", "00000000"),
         {},
         {"lo"},
         false},
        {"IPv4 half of the addresses only",
         kIpv4Header + ipv4Route("tun0", "00000000", "0001", "00000080"),
         {},
         {"tun0"},
         false},
        {"IPv4 local network only", kIpv4Header + ipv4Local, ipv6Reject, {"eth0"}, false},
        {"IPv6 default on an interface that is up",
         kIpv4Header + ipv4Local,
         ipv6Route("fe800000000000000000000000000000", "40", "00000001", "eth0") +
             ipv6Route(any6, "00", "00000003", "eth0") + ipv6Reject,
         {"eth0"},
         true},
        {"IPv6 default rejected",
         kIpv4Header,
         ipv6Route(any6, "00", "00000203", "eth0"),
         {"eth0"},
         false},
        {"IPv6 prefix, not a default",
         {},
         ipv6Route(any6, "01", "00000003", "eth0"),
         {"eth0"},
         false},
        {"IPv6 default on an interface that is down",
         {},
         ipv6Route(any6, "00", "00000003", "eth0"),
         {},
         false},
        {"no tables", {}, {}, {"eth0"}, false},
        {"garbage", "\x01\x02 zz\n\n\t\n", "zz zz zz\n", {"eth0"}, false},
    };
    for (const auto& row : rows) {
        // The callback answers from the row's set, so interface state comes only from the table
        // and never from the machine; row.what names the failing row.
        const auto up = [&row](const QString& iface) { return row.up.contains(iface); };
        EXPECT_EQ(hasDefaultRoute(row.ipv4, row.ipv6, up), row.expected) << row.what;
    }
}

class Launch : public ::testing::Test
{
protected:
    // An empty handler restores real launching for later tests.
    void TearDown() override { setLaunchHandler({}); }
};

TEST_F(Launch, HandlerRecordsLaunchesInsteadOfStarting)
{
    TestFolder folder;
    folder.write(QStringLiteral("view.txt"), "text");
    QStringList calls;
    // The handler receives the three arguments exactly as given, even for a program that does not
    // exist, and nothing is started.
    setLaunchHandler([&calls](const QString& path, const QString& parameters, const QString& dir) {
        calls << path << parameters << dir;
    });
    launchfile(folder.file(QStringLiteral("view.txt")), QString(), QString());
    launchfile(QStringLiteral("/no/such/program"), QStringLiteral("-a b"), folder.path());
    EXPECT_EQ(calls, QStringList({folder.file(QStringLiteral("view.txt")), QString(), QString(),
                                  QStringLiteral("/no/such/program"), QStringLiteral("-a b"),
                                  folder.path()}));
}

TEST_F(Launch, StartsAnExecutableWithSplitParametersInTheFolder)
{
    TestFolder folder;
    TestFolder workDir;
    // Writes its arguments and working folder, then renames the file so it appears whole.
    folder.write(
        QStringLiteral("record.sh"),
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > out.tmp\npwd -P >> out.tmp\nmv out.tmp out.txt\n");
    const QString script = folder.file(QStringLiteral("record.sh"));
    // The script needs the owner-execute bit to be run directly.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);

    // The parameter string is split like a command line: the quoted pair stays one argument,
    // giving three.
    launchfile(script, QStringLiteral("one \"two words\" three"), workDir.path());

    // launchfile does not wait for the script, so the test polls every 10 ms, for up to 10
    // seconds, for the renamed file.
    QDeadlineTimer deadline(10000);
    while (!workDir.exists(QStringLiteral("out.txt")) && !deadline.hasExpired()) {
        QThread::msleep(10);
    }
    // pwd -P prints the path with symbolic links resolved, so the expected folder is the canonical
    // form of the temporary one.
    const QString canonicalWorkDir = QFileInfo(workDir.path()).canonicalFilePath();
    EXPECT_EQ(QString::fromLocal8Bit(workDir.read(QStringLiteral("out.txt"))),
              QStringLiteral("one\ntwo words\nthree\n") + canonicalWorkDir + QLatin1Char('\n'));
}

}  // namespace
}  // namespace zuvelo
