#include "common/GatewaySim.h"
#include "common/TestFolder.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <csignal>

using namespace zuvelo;

namespace {

// The real executable copied into a temporary program folder, as a portable install.
class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString exe = QDir(ZUVELO_BIN_DIR).filePath("zuvelo-sms");
        ASSERT_TRUE(QFile::copy(exe, folder.file("zuvelo-sms")));
        QFile::setPermissions(folder.file("zuvelo-sms"), QFile::permissions(exe));
    }

    // Starts the program, gives it time to come up, then ends it as a session logout would.
    int runAndTerminate(const QStringList& arguments)
    {
        QProcess process;
        process.setProgram(folder.file("zuvelo-sms"));
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        EXPECT_TRUE(process.waitForStarted(10000));
        QThread::msleep(2000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return process.exitCode();
    }

    QString settingsText() const
    {
        return scrambletext(decodeUtf8(folder.read("zuvelo")), kScrambleKey, false);
    }

    test::TestFolder folder;
};

}  // namespace

TEST_F(Program, StartsPrefilledAndKeepsTheFieldsAtAnOrderlyEnd)
{
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                 "noveverzechb=0\r\n[moje]\r\nklic=hodnota\r\n");
    folder.write("zuveloa", "leftover");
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
    const QString plain = QStringLiteral(
        "[setup]\r\nlic=ano\r\nlng=Broken\r\nkreditchb=abc\r\ndeliverychb=0\r\n"
        "incomingchb=0\r\nnoveverzechb=0\r\n\x01\x02\x7f\r\n[panel]\r\np0=nan\r\n"
        "p1=-5\r\n[colors]\r\ndelivereds=0x80\r\n"
        // The credit check that the garbage option turns on must not reach a real gateway.
        "[gateway]\r\nurl=https://127.0.0.1:9\r\n");
    QByteArray bytes("\xEF\xBB\xBF");
    bytes += scrambletext(plain, kScrambleKey, true).toUtf8();
    folder.write("zuvelo", bytes);

    EXPECT_EQ(runAndTerminate({QStringLiteral("x\x01\x02"), "\t\x1b[0m"}), 0);
    const QString text = settingsText();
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
    for (int i = 0; i < 1000 && sim.requests().size() < 2; ++i) {
        QThread::msleep(10);
    }
    ASSERT_EQ(sim.requests().size(), 2u);
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    for (int i = 0; i < 500 && sim.sentMessages().size() < 2; ++i) {
        QThread::msleep(10);
    }
    ASSERT_EQ(sim.sentMessages().size(), 2u);
    EXPECT_TRUE(folder.exists("zuvelo.journal"));
    EXPECT_EQ(outgoing().size(), 1u);

    // The next start of the real program writes it, once; later starts add nothing.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(runAndTerminate({}), 0);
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
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(runAndTerminate({}), 0);
        const QString text = settingsText();
        EXPECT_TRUE(text.contains("p0=0.3\r\np1=1\r\npsql0=0.7\r\npsql1=1\r\n"))
            << text.toStdString();
    }
}
