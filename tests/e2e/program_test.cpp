#include "common/TestFolder.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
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
