// The Debian package as a user gets it: built with cpack from this build, unpacked into a
// throw-away root, its launcher and metadata valid, and the installed program started from
// there finding its language files in the install's data folder.

#include "ProgramProcess.h"
#include "common/TestFolder.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>

using namespace zuvelo;

namespace {

struct Outcome
{
    // Stays -1 when the process timed out or ended by a signal.
    int exitCode = -1;
    QString output;
};

// Runs a program to its end with both output channels merged. On timeout it kills and reaps the
// process and reports -1 with the text 'did not finish'.
Outcome run(const QString& program, const QStringList& arguments, int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("did not finish");
        return result;
    }
    result.output = QString::fromUtf8(process.readAll());
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

class Package : public ::testing::Test
{
protected:
    // Packs and unpacks once for the whole suite: cpack writes the .deb under out, dpkg -x
    // extracts it into root without installing it, and each test reads from there.
    static void SetUpTestSuite()
    {
        const QString build = QDir(ZUVELO_BIN_DIR).filePath("..");
        // Held on the heap because it must outlive every test of the suite; while it lives it is
        // also the program folder.
        s_folder = new test::TestFolder;
        const Outcome cpack = run("cpack", {"--config", QDir(build).filePath("CPackConfig.cmake"),
                                            "-G", "DEB", "-B", s_folder->file("out")});
        ASSERT_EQ(cpack.exitCode, 0) << cpack.output.toStdString();
        const QStringList debs = QDir(s_folder->file("out")).entryList({"*.deb"}, QDir::Files);
        // Exactly one package is required, since s_deb names a single file.
        ASSERT_EQ(debs.size(), 1) << cpack.output.toStdString();
        s_deb = s_folder->file("out/" + debs.first());
        const Outcome unpack = run("dpkg", {"-x", s_deb, s_folder->file("root")});
        ASSERT_EQ(unpack.exitCode, 0) << unpack.output.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }

    // Maps an install path such as usr/bin/zuvelo-sms to its place in the unpacked tree.
    static QString root(const QString& path) { return s_folder->file("root/" + path); }

    static inline test::TestFolder* s_folder = nullptr;
    static inline QString s_deb;
};

TEST_F(Package, DependsOnTheQtLibrariesAndRecommendsTheDrivers)
{
    // dpkg-deb -f prints a single control field of the package file.
    const Outcome depends = run("dpkg-deb", {"-f", s_deb, "Depends"});
    EXPECT_TRUE(depends.output.contains("libqt6widgets6")) << depends.output.toStdString();
    EXPECT_TRUE(depends.output.contains("libqt6sql6-sqlite"));
    EXPECT_TRUE(depends.output.contains("libcurl"));
    const Outcome recommends = run("dpkg-deb", {"-f", s_deb, "Recommends"});
    EXPECT_TRUE(recommends.output.contains("tdsodbc")) << recommends.output.toStdString();
    EXPECT_TRUE(recommends.output.contains("qt6-translations-l10n"));
}

TEST_F(Package, LauncherIconsAndMetadataAreValid)
{
    const Outcome check = run(QDir(ZUVELO_SOURCE_DIR).filePath("packaging/check.sh"), {root("")});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

TEST_F(Package, TheInstalledProgramAnswersWithoutADisplay)
{
    // Ten seconds bounds each call; --version and --help must both answer and exit 0.
    const Outcome version = run(root("usr/bin/zuvelo-sms"), {"--version"}, 10000);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.output.startsWith("zuvelo 3.")) << version.output.toStdString();
    const Outcome help = run(root("usr/bin/zuvelo-sms"), {"--help"}, 10000);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("neviditelny")) << help.output.toStdString();
}

TEST_F(Package, TheInstalledProgramFindsItsLanguageFiles)
{
    // Its folder can be written here, so it keeps its files beside itself; the language files
    // lie only in the install's data folder.
    ASSERT_FALSE(QFile::exists(root("usr/bin/lng")));
    // Plain settings beside the executable. The scrambled settings file read back below is what
    // the program saves at an orderly end.
    QFile ini(root("usr/bin/zuvelo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[setup]\r\nlic=ano\r\nlng=English\r\nkreditchb=0\r\ndeliverychb=0\r\n"
        "incomingchb=0\r\nnoveverzechb=0\r\n");
    ini.close();

    QProcess program;
    program.setProgram(root("usr/bin/zuvelo-sms"));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    // SIGTERM is sent only after start-up is done, because an earlier one kills the program rather
    // than ending it in order.
    EXPECT_TRUE(test::waitUntilUp(program)) << "the installed program did not come up";
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);

    QFile settings(root("usr/bin/zuvelo"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    // The saved settings must still name English. The broken-file tests show an unloadable
    // language being saved as Czech instead.
    const QString text = scrambletext(decodeUtf8(settings.readAll()), kScrambleKey, false);
    EXPECT_TRUE(text.contains("lng=English\r\n")) << text.toStdString();
}

}  // namespace
