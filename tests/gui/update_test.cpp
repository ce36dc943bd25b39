// The update in the real window against the simulator's update service: the caption, the manual
// check with its boxes, the install into the executable's folder, the second run that takes the
// program's place, and the dump of unconfirmed messages on the "nástroje" tab.

#include "common/SimFormFixture.h"
#include "util/Launch.h"
#include "util/Processes.h"
#include "util/VersionText.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace zuvelo::test {
namespace {

// An "executable" that carries a version as ours do.
QByteArray executableBytes(const QByteArray& version)
{
    // The bytes start as a shell script that exits at once, so the file can run as a process. The
    // version follows kVersionMarkerPrefix, and 32 zero bytes and "tail" come after it, so the
    // version sits inside the file rather than at its end.
    return "#!/bin/sh\nexit 0\n" + QByteArray(kVersionMarkerPrefix.data()) + version +
           QByteArray(32, '\0') + "tail";
}

// The program in the folder before the update; kNewProgram is what the service offers.
const QByteArray kOldProgram = executableBytes("3.1.0.0");
const QByteArray kNewProgram = executableBytes("9.99.99.99");
// Read, write and run for the owner, read and run for the group, nothing for others.
constexpr QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ExeGroup;

// One call to the launch handler, recorded in place of starting a process.
struct Launch
{
    QString path, parameters, folder;
};

// The request paths of one endpoint, in the order the simulator received them.
std::vector<std::string> paths(const std::vector<SimRequest>& requests, const std::string& endpoint)
{
    std::vector<std::string> out;
    for (const SimRequest& request : requests) {
        if (request.endpoint == endpoint) {
            out.push_back(request.path);
        }
    }
    return out;
}

}  // namespace

// The window's executable is a file in the program folder, as in a portable install.
class Update : public SimFormFixture
{
protected:
    // The base SetUp runs first so the folder exists. The launch handler is swapped so starts are
    // only recorded, and the old program is written as an executable file in the program folder.
    void SetUp() override
    {
        SimFormFixture::SetUp();
        setLaunchHandler(
            [this](const QString& path, const QString& parameters, const QString& launchFolder) {
                launches.push_back({path, parameters, launchFolder});
            });
        folder.write("zuvelo-sms", kOldProgram);
        QFile::setPermissions(folder.file("zuvelo-sms"), kExecutable);
    }
    void TearDown() override
    {
        // The handler is cleared before the base teardown, because it captures this fixture.
        setLaunchHandler({});
        SimFormFixture::TearDown();
    }
    void adjust(FormOptions& options) override
    {
        // adjust is read when the form is made, so tests set executablePath and stall before start
        // or makeForm. An empty path means the program file in the test folder.
        options.executablePath =
            executablePath.isEmpty() ? folder.file("zuvelo-sms") : executablePath;
        // Short replacement waits keep the second-run tests quick.
        options.intervals.replacementWait = std::chrono::milliseconds(20);
        options.intervals.replacementEndWait = std::chrono::milliseconds(20);
        options.intervals.updateStall = stall;
    }

    // Offers the version with a fixed description and the given file list, and serves the new
    // program as "zuveloa.exe".
    void offer(const std::string& version, const std::string& files = {})
    {
        formSim().setUpdate(version, "Oprava tisku účtenek", files);
        formSim().setUpdateFile("zuveloa.exe", kNewProgram.toStdString());
    }

    // The count is only an EXPECT, so a wrong number is reported and the first box is still
    // returned.
    const ScriptedNotifier::Box& onlyBox() const
    {
        EXPECT_EQ(notifier.boxes.size(), 1);
        return notifier.boxes.front();
    }

    QString executablePath;
    // The stall watch of the download; 1000 ms unless a test changes it before the form is made.
    std::chrono::milliseconds stall{1000};
    std::vector<Launch> launches;
};

// ---- manual check ---------------------------------------------------------------------------

struct CheckCase
{
    const char* name;
    // Also passed to offer when a fault answers, but then the reply comes from the fault, not from
    // the offer.
    std::string version;  // offered; nothing set when a fault answers
    std::string faultKind;
    bool online;
    const char* caption;
    const char* textStart;
    BoxIcon icon;
};

class UpdateCheck : public Update, public ::testing::WithParamInterface<CheckCase>
{};

TEST_P(UpdateCheck, ShowsTheAnswer)
{
    const CheckCase& c = GetParam();
    // With a one-second gateway time-out, the hang of 3000 ms below ends as "did not answer in
    // time".
    gatewayTimeoutSeconds = 1;
    offer(c.version);
    if (!c.faultKind.empty()) {
        // One fault carries the fields for every kind: body for "body", http 500 for "http", ms
        // for "hang".
        SimFault fault;
        fault.kind = c.faultKind;
        fault.body = "this is no XML";
        fault.http = 500;
        fault.ms = 3000;
        formSim().injectFault("update_info", fault);
    }
    // The second argument decides whether the form sees the machine as online.
    start({}, c.online);
    form->overeniverzeaExecute();
    settle();

    const auto& box = onlyBox();
    EXPECT_EQ(box.caption, QString::fromUtf8(c.caption));
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8(c.textStart))) << box.text.toStdString();
    EXPECT_EQ(box.icon, c.icon);
    // No case downloads or launches anything, background work stays on, and the version document
    // is asked for once online and never offline.
    EXPECT_TRUE(paths(formSim().requests(), "update_file").empty());
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_EQ(paths(formSim().requests(), "update_info").size(), c.online ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateCheck,
    ::testing::Values(
        CheckCase{"Current", "3.01.00.00", "", true, "informace", "Používáte aktuální verzi.",
                  BoxIcon::Information},
        // Any other version is offered, an older one too; the question is answered No.
        CheckCase{"Older", "1.00.00.00", "", true, "otázka",
                  "Byla nalezena aktualizace: 1.00.00.00: \"Oprava tisku účtenek\" Přejete si "
                  "aktualizaci nainstalovat ?",
                  BoxIcon::Question},
        CheckCase{"NoVersion", "", "", true, "varování",
                  "Aktualizaci se nepodařilo ověřit. - Oprava tisku účtenek", BoxIcon::Warning},
        CheckCase{"Offline", "9.99.99.99", "", false, "varování",
                  "Aktualizaci se nepodařilo ověřit. - ", BoxIcon::Warning},
        CheckCase{"NotXml", "9.99.99.99", "body", true, "varování",
                  "Aktualizaci se nepodařilo ověřit. - The update service's answer is not "
                  "well-formed XML",
                  BoxIcon::Warning},
        CheckCase{"HttpError", "9.99.99.99", "http", true, "varování",
                  "Aktualizaci se nepodařilo ověřit. - The update service answered with HTTP "
                  "status 500.",
                  BoxIcon::Warning},
        CheckCase{"NoAnswer", "9.99.99.99", "hang", true, "varování",
                  "Aktualizaci se nepodařilo ověřit. - The update service did not answer in "
                  "time",
                  BoxIcon::Warning}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Update, OfflineTextIsExactlyTheCatalogueAndADash)
{
    // Offline, no reason follows the dash, so the text is exactly the catalogue sentence, the dash
    // and a space.
    start({}, false);
    form->overeniverzeaExecute();
    settle();
    EXPECT_EQ(onlyBox().text, "Aktualizaci se nepodařilo ověřit. - ");
}

// ---- install --------------------------------------------------------------------------------

TEST_F(Update, YesDownloadsEverythingStartsTheSecondCopyAndCloses)
{
    // The list has empty entries between and after the separators; the install must skip them.
    offer("9.99.99.99", "čti mě.txt;;data.bin;");
    formSim().setUpdateFile("čti mě.txt", "Přečti si mě\r\n");
    // A 300 KiB file, so the progress bar gets a maximum well above that of the small files.
    const std::string data(300 * 1024, 'x');
    formSim().setUpdateFile("data.bin", data);
    start();
    // Answers the install question Yes.
    dialogs.answerNext(true);
    form->overeniverzeaExecute();
    settle();

    ASSERT_EQ(notifier.boxes.size(), 1) << notifier.boxes.back().text.toStdString();
    EXPECT_EQ(notifier.boxes[0].caption, "otázka");
    // The old program is copied to "zuvelo.bak" and the new one written as "zuveloa", without
    // ".exe" and marked executable.
    EXPECT_EQ(folder.read("zuvelo.bak"), kOldProgram);
    EXPECT_EQ(folder.read("zuveloa"), kNewProgram);
    EXPECT_TRUE(QFile::permissions(folder.file("zuveloa")) & QFileDevice::ExeOwner);
    EXPECT_EQ(versiontext(folder.file("zuveloa")), "9.99.99.99");
    EXPECT_EQ(folder.read("čti mě.txt"), "Přečti si mě\r\n");
    EXPECT_EQ(folder.read("data.bin").size(), qsizetype(data.size()));
    // The empty names are skipped, not fetched as the bare folder.
    EXPECT_EQ(paths(formSim().requests(), "update_file"),
              (std::vector<std::string>{"/data/varnok3/zuveloa.exe", "/data/varnok3/čti mě.txt",
                                        "/data/varnok3/data.bin"}));
    // The only launch is the new copy, with no parameters and no working folder.
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, folder.file("zuveloa"));
    EXPECT_TRUE(launches[0].parameters.isEmpty());
    EXPECT_TRUE(launches[0].folder.isEmpty());
    EXPECT_FALSE(form->backgroundwork());
    EXPECT_EQ(quits, 1);  // the window closed through the normal shutdown
    const auto* pb1 = child<QProgressBar>("pb1");
    // The bar is reset to zero, but its maximum keeps the size of the last download.
    EXPECT_EQ(pb1->value(), 0);
    EXPECT_EQ(pb1->maximum(), int(data.size()));  // the last download's size was reported
}

// What the service sends in place of a good executable, or how the transfer ends.
struct InstallFailure
{
    const char* name;
    std::string files;
    SimFault fault;                      // on the executable's download; no kind: none
    std::optional<QByteArray> served{};  // the executable served; none: the new program
    std::string sha256{};                // in the version document
    const char* text{};                  // the "chyba" box; <url> stands for the service's folder
    bool executableKept = false;         // the downloaded executable stays
};

class UpdateInstallFailure : public Update, public ::testing::WithParamInterface<InstallFailure>
{};

TEST_P(UpdateInstallFailure, ShowsTheErrorKeepsRunningAndStartsNothing)
{
    const InstallFailure& c = GetParam();
    formSim().setUpdate("9.99.99.99", "Oprava tisku účtenek", c.files, c.sha256);
    // A case without served bytes serves the genuine new program.
    formSim().setUpdateFile("zuveloa.exe", c.served.value_or(kNewProgram).toStdString());
    if (!c.fault.kind.empty()) {
        formSim().injectFault("update_file", c.fault);
    }
    start();
    // Part-way, as the progress timer may have shown it before the failure.
    child<QProgressBar>("pb1")->setValue(child<QProgressBar>("pb1")->maximum() / 2);
    dialogs.answerNext(true);
    form->overeniverzeaExecute();
    settle();

    // The first box is the install question, the second the error.
    ASSERT_EQ(notifier.boxes.size(), 2);
    EXPECT_EQ(notifier.boxes[1].caption, "chyba");
    EXPECT_EQ(notifier.boxes[1].icon, BoxIcon::Error);
    // The expected text names the service's folder built from the simulator's base URL.
    const QString url = QString::fromStdString(formSim().baseUrl()) + "/data/varnok3/";
    EXPECT_EQ(notifier.boxes[1].text, QString::fromUtf8(c.text).replace("<url>", url));
    // The downloaded executable stays only when it passed and a later file failed.
    EXPECT_EQ(folder.exists("zuveloa"), c.executableKept);
    if (c.executableKept) {
        EXPECT_EQ(folder.read("zuveloa"), kNewProgram);
    }
    EXPECT_TRUE(folder.exists("zuvelo.bak"));
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(form->backgroundwork());  // no more polling in this run
    EXPECT_EQ(child<QProgressBar>("pb1")->value(), 0);
    EXPECT_TRUE(child<QAbstractButton>("overitab")->isEnabled());
    EXPECT_EQ(folder.read("zuvelo-sms"), kOldProgram);
    // A further file is fetched only after the executable proved sound.
    EXPECT_EQ(paths(formSim().requests(), "update_file").size(), c.executableKept ? 2u : 1u);
    // Nothing half-written is left beside the program.
    const QStringList files = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    // Only names that carry a further dot-suffix after these names match, so the finished
    // "zuveloa" itself is not counted as a leftover.
    EXPECT_EQ(files.filter(QRegularExpression("^(zuveloa|missing\\.txt|ok\\.txt)\\.")),
              QStringList());
}

const char* const kDownloadFailed = "Error downloading URL: <url>zuveloa.exe";
const char* const kNoVersion =
    "Stažený program má verzi ?, aktualizace nabízí verzi 9.99.99.99. Aktualizace nebyla "
    "nainstalována.";
const char* const kBadChecksum =
    "Stažený program neodpovídá kontrolnímu součtu aktualizace. Aktualizace nebyla "
    "nainstalována.";
// Half the new program's size, the point where the cut transfers stop.
const long long kHalf = kNewProgram.size() / 2;

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInstallFailure,
    ::testing::Values(
        InstallFailure{"TruncatedExecutable", "ok.txt", {.kind = "drop"}, {}, {}, kDownloadFailed},
        InstallFailure{"NothingAfterTheHeaders",
                       "ok.txt",
                       {.kind = "drop", .cut = 0},
                       {},
                       {},
                       kDownloadFailed},
        // Ended by the closed connection: whole or not, nobody can tell.
        InstallFailure{
            "UnsizedCut", "ok.txt", {.kind = "unsized", .cut = kHalf}, {}, {}, kDownloadFailed},
        InstallFailure{"UnsizedWhole", "ok.txt", {.kind = "unsized"}, {}, {}, kDownloadFailed},
        InstallFailure{
            "ChunkedCut", "ok.txt", {.kind = "chunked", .cut = kHalf}, {}, {}, kDownloadFailed},
        InstallFailure{"EmptyExecutable", "ok.txt", {}, QByteArray(), {}, kNoVersion},
        InstallFailure{"HtmlPage",
                       "ok.txt",
                       {},
                       QByteArray("<html><body>Stránka nenalezena</body></html>"),
                       {},
                       kNoVersion},
        InstallFailure{
            "ShellScript", "ok.txt", {}, QByteArray("#!/bin/sh\nrm -rf ~\n"), {}, kNoVersion},
        InstallFailure{"OtherVersion",
                       "ok.txt",
                       {},
                       executableBytes("9.99.99.98"),
                       {},
                       "Stažený program má verzi 9.99.99.98, aktualizace nabízí verzi "
                       "9.99.99.99. Aktualizace nebyla nainstalována."},
        InstallFailure{"WrongChecksum", "ok.txt", {}, {}, std::string(64, '0'), kBadChecksum},
        InstallFailure{
            "ChecksumOfAnotherFile",
            "ok.txt",
            {},
            executableBytes("9.99.99.99") + "x",
            QCryptographicHash::hash(kNewProgram, QCryptographicHash::Sha256).toHex().toStdString(),
            kBadChecksum},
        InstallFailure{"MissingFurtherFile",
                       "missing.txt",
                       {},
                       {},
                       {},
                       "Error downloading URL: <url>missing.txt",
                       true}),
    [](const auto& info) { return std::string(info.param.name); });

// Further files that are no plain name, or one of the program's own files.
class UpdateRefusedName : public Update, public ::testing::WithParamInterface<const char*>
{};

TEST_P(UpdateRefusedName, StopsTheInstallBeforeAnyDownload)
{
    // The parameter is UTF-8 and is compared as such in the error text.
    const QString name = QString::fromUtf8(GetParam());
    // A good name comes first, so the refusal must come from checking the whole list before
    // anything is fetched.
    offer("9.99.99.99", "ok.txt;" + name.toStdString());
    start();
    // The listing taken before the install is compared afterwards to prove that nothing was
    // created, renamed or backed up.
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);
    dialogs.answerNext(true);
    form->overeniverzeaExecute();
    settle();

    ASSERT_EQ(notifier.boxes.size(), 2);
    EXPECT_EQ(notifier.boxes[1].caption, "chyba");
    EXPECT_EQ(notifier.boxes[1].text,
              "Seznam souborů aktualizace obsahuje nepovolený název souboru, aktualizace "
              "nebyla nainstalována: \"" +
                  name + "\"");
    EXPECT_TRUE(paths(formSim().requests(), "update_file").empty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_EQ(folder.read("zuvelo-sms"), kOldProgram);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(child<QProgressBar>("pb1")->value(), 0);
    EXPECT_TRUE(child<QAbstractButton>("overitab")->isEnabled());
}

// The names cover paths, drive letters, separators, dot names, trailing dots and spaces, device
// names, streams, and the program's own files in mixed case.
INSTANTIATE_TEST_SUITE_P(Names, UpdateRefusedName,
                         ::testing::Values("../x", "/etc/x", "C:\\x", "a/b", "..", ".", "x.", "x ",
                                           "nul.txt", "COM1", "x:stream", "zuveloa", "ZUVELOA.EXE",
                                           "zuvelo-sms", "zuvelo.exe", "zuvelo.bak", "zuvelo",
                                           "zuvelo.ini", "Zuvelo.DB", "zuvelo.db-wal",
                                           "zuvelo.db-shm", "zuvelo.db-journal", "zuvelo.journal",
                                           "zuvelo.log", "zuvelo.log.1", "zuveloa.log",
                                           "smsgrids.ini", "mssql.udl", "mssql.sdl", "lng"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so every
                             // other character becomes "_".
                             std::string name;
                             for (const char ch : std::string(info.param)) {
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             // The index keeps names unique: "x." and "x " both map to "x_" and
                             // only differ as "x__6" and "x__7".
                             return name + "_" + std::to_string(info.index);
                         });

// Transfers and documents that are sound, though not the simplest kind.
// A download that keeps coming, or waits less than the stall watch allows, is not cut by the
// exchange's total time limit: a large program on a slow line takes longer than that.
TEST_F(Update, ADownloadLongerThanTheTotalLimitThatNeverStallsCompletes)
{
    // The whole exchange may last one second, the stall watch allows four.
    gatewayTimeoutSeconds = 1;
    stall = std::chrono::milliseconds(4000);
    offer("9.99.99.99");
    // One delay of 1800 ms outlasts the total limit but stays under the stall watch.
    formSim().injectFault("update_file", {.kind = "delay", .times = 1, .delayMs = 1800});
    start();
    dialogs.answerNext(true);
    form->overeniverzeaExecute();
    settle();

    // Only the question box appears; no error follows.
    ASSERT_EQ(notifier.boxes.size(), 1) << notifier.boxes.back().text.toStdString();
    EXPECT_EQ(folder.read("zuveloa"), kNewProgram);
    EXPECT_EQ(launches.size(), 1u);
}

struct InstallSuccess
{
    const char* name;
    SimFault fault;
    std::string sha256;
};

class UpdateInstallSuccess : public Update, public ::testing::WithParamInterface<InstallSuccess>
{};

TEST_P(UpdateInstallSuccess, InstallsAndStartsTheNewProgram)
{
    const InstallSuccess& c = GetParam();
    // The checksum from the case goes into the version document; "Chunked" leaves it empty.
    formSim().setUpdate("9.99.99.99", "Oprava tisku účtenek", "ok.txt", c.sha256);
    formSim().setUpdateFile("zuveloa.exe", kNewProgram.toStdString());
    formSim().setUpdateFile("ok.txt", "ok");
    if (!c.fault.kind.empty()) {
        formSim().injectFault("update_file", c.fault);
    }
    start();
    dialogs.answerNext(true);
    form->overeniverzeaExecute();
    settle();

    ASSERT_EQ(notifier.boxes.size(), 1) << notifier.boxes.back().text.toStdString();
    EXPECT_EQ(folder.read("zuveloa"), kNewProgram);
    EXPECT_EQ(folder.read("ok.txt"), "ok");
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, folder.file("zuveloa"));
    EXPECT_EQ(quits, 1);
}

// The lowercase hex SHA-256 of the new program; the capitalised case shows that the comparison
// ignores case.
const std::string kNewSha256 =
    QCryptographicHash::hash(kNewProgram, QCryptographicHash::Sha256).toHex().toStdString();

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateInstallSuccess,
    ::testing::Values(InstallSuccess{"Chunked", {.kind = "chunked"}, {}},
                      InstallSuccess{"Checksum", {}, kNewSha256},
                      InstallSuccess{"ChecksumInCapitals",
                                     {},
                                     QString::fromStdString(kNewSha256).toUpper().toStdString()}),
    [](const auto& info) { return std::string(info.param.name); });

// Driven through the window's own event loop, as a click runs it.
TEST_F(Update, AStalledDownloadFailsWhileTheWindowServesItsEventsAndLeavesTheBarEmpty)
{
    gatewayTimeoutSeconds = 3600;  // only the stall can end the download
    offer("9.99.99.99");
    // Half the program is sent, then the transfer waits far longer than the stall watch allows.
    formSim().injectFault("update_file", {.kind = "stall", .ms = 600000, .cut = kHalf});
    start();
    auto* const pb1 = child<QProgressBar>("pb1");
    auto* const button = child<QAbstractButton>("overitab");
    dialogs.answerNext(true);

    int ticks = 0;
    int partDone = 0;
    bool enabledWhileDownloading = false;
    QTimer observer;
    // Every 5 ms while the bar shows progress, the observer records the value and checks that the
    // button is off.
    QObject::connect(&observer, &QTimer::timeout, [&] {
        ++ticks;
        if (pb1->value() > 0) {
            partDone = pb1->value();
            enabledWhileDownloading = enabledWhileDownloading || button->isEnabled();
            button->click();  // a second check must not start
        }
    });
    observer.start(5);
    int valueWhileBoxShown = -1;
    // Runs while the error box is shown; a 300 ms nested loop serves events as a modal box would,
    // and then the bar must already be back at zero.
    dialogs.whileShown = [&](const ScriptedNotifier::Box&) {
        QEventLoop box;  // as a modal box serves the window's events
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
        valueWhileBoxShown = pb1->value();
    };
    QEventLoop loop;
    // The click is made from inside a running event loop, as a real click would be.
    QTimer::singleShot(0, &loop, [&] {
        mouseClick(button);
        loop.quit();
    });
    loop.exec();
    settle();
    observer.stop();

    ASSERT_EQ(notifier.boxes.size(), 2);
    const QString url = QString::fromStdString(formSim().baseUrl()) + "/data/varnok3/";
    EXPECT_EQ(notifier.boxes[1].text, "Error downloading URL: " + url + "zuveloa.exe");
    EXPECT_GT(ticks, 0);
    EXPECT_GT(partDone, 0);  // the bar had moved, so an empty one is no accident
    EXPECT_FALSE(enabledWhileDownloading);
    // The extra clicks during the download must not have asked for the version again.
    EXPECT_EQ(paths(formSim().requests(), "update_info").size(), 1u);
    EXPECT_EQ(valueWhileBoxShown, 0);
    EXPECT_EQ(pb1->value(), 0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(folder.exists("zuveloa"));
    EXPECT_EQ(folder.read("zuvelo-sms"), kOldProgram);
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(quits, 0);
}

TEST_F(Update, NoInstallsNothing)
{
    offer("9.99.99.99", "data.bin");
    start();
    // Answering No must leave the folder as it was and keep background work on.
    dialogs.answerNext(false);
    form->overeniverzeaExecute();
    settle();
    EXPECT_FALSE(folder.exists("zuvelo.bak"));
    EXPECT_FALSE(folder.exists("zuveloa"));
    EXPECT_TRUE(form->backgroundwork());
    EXPECT_TRUE(paths(formSim().requests(), "update_file").empty());
}

TEST_F(Update, ASystemWideInstallTellsOfTheVersionButLeavesItToThePackageManager)
{
    QTemporaryDir bin;  // not a TestFolder: that would become the program folder
    QFile program(bin.filePath("zuvelo-sms"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(kOldProgram);
    program.close();
    // The executable lies outside the test folder; the form then only tells of the version and
    // downloads nothing.
    executablePath = program.fileName();
    offer("9.99.99.99", "data.bin");
    start();
    form->overeniverzeaExecute();
    settle();

    const auto& box = onlyBox();
    EXPECT_EQ(box.caption, "informace");
    EXPECT_EQ(box.text,
              "Byla nalezena aktualizace: 9.99.99.99: \"Oprava tisku účtenek\" Program "
              "je nainstalován pro celý systém, aktualizujte jej správcem balíčků "
              "systému.");
    EXPECT_TRUE(paths(formSim().requests(), "update_file").empty());
    EXPECT_FALSE(QFile::exists(bin.filePath("zuveloa")));
    EXPECT_TRUE(form->backgroundwork());
}

// ---- caption --------------------------------------------------------------------------------

struct CaptionCase
{
    const char* name;
    std::string version;
    bool fail;
    const char* caption;
};

class UpdateCaption : public Update, public ::testing::WithParamInterface<CaptionCase>
{};

TEST_P(UpdateCaption, FollowsTheBackgroundCheck)
{
    const CaptionCase& c = GetParam();
    offer(c.version);
    if (c.fail) {
        SimFault fault;
        fault.kind = "http";
        formSim().injectFault("update_info", fault);
    }
    // The background check is switched on in the settings; the loop waits about ten seconds at
    // most while its worker runs.
    start("noveverzechb=1\r\n");
    for (int i = 0; i < 2000 && form->threadSlots().isRunning(ThreadSlots::NewVersion); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    // Serves the caption change that the finished worker queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_TRUE(notifier.boxes.isEmpty());

    // A change of language keeps the check's caption.
    dm.setCurrentLanguage("English");
    QCoreApplication::processEvents();
    // After the language change the part before the first comma is checked.
    EXPECT_EQ(form->windowTitle().section(',', 0, 0), "zuvelo [3.01.00.00]");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCaption,
    ::testing::Values(CaptionCase{"Newer", "9.99.99.99", false,
                                  "zuvelo [3.01.00.00], existuje nová verze programu: 9.99.99.99"},
                      CaptionCase{"Same", "3.01.00.00", false, "zuvelo [3.01.00.00]"},
                      CaptionCase{"Failed", "9.99.99.99", true, "zuvelo [3.01.00.00]"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- second run -----------------------------------------------------------------------------

// The window runs as the update's second copy, "zuveloa" in the program's folder.
class SecondRun : public Update
{
protected:
    void SetUp() override
    {
        Update::SetUp();
        // The new program is in place as "zuveloa", and executableName makes the form run as the
        // update's second copy.
        folder.write("zuveloa", kNewProgram);
        QFile::setPermissions(folder.file("zuveloa"), kExecutable);
        executablePath = folder.file("zuveloa");
    }
    void adjust(FormOptions& options) override
    {
        Update::adjust(options);
        options.executableName = "zuveloa";
    }
};

TEST_F(SecondRun, EndsTheOldProgramTakesItsPlaceAndStartsIt)
{
    // The old program: a real process running from the program's file.
    QFile::remove(folder.file("zuvelo-sms"));
    // A copy of /bin/sleep stands for the old program, so a real process runs from the program's
    // file for 60 seconds.
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder.file("zuvelo-sms")));
    QProcess old;
    old.start(folder.file("zuvelo-sms"), {"60"});
    ASSERT_TRUE(old.waitForStarted());
    ASSERT_TRUE(isprocessrunning(folder.file("zuvelo-sms")));

    makeForm();
    // FormCreate does the replacement itself and reports that the program should end.
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);

    // The window's waits served events, so the process may already have been reaped.
    EXPECT_TRUE(old.state() == QProcess::NotRunning || old.waitForFinished(5000));
    EXPECT_EQ(old.exitStatus(), QProcess::CrashExit);  // ended by a signal
    EXPECT_EQ(folder.read("zuvelo-sms"), kNewProgram);
    EXPECT_TRUE(QFile::permissions(folder.file("zuvelo-sms")) & QFileDevice::ExeOwner);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, folder.file("zuvelo-sms"));
    EXPECT_TRUE(launches[0].parameters.isEmpty());
    EXPECT_TRUE(notifier.boxes.isEmpty());
    // The second copy writes neither settings nor a database.
    EXPECT_FALSE(folder.exists("zuvelo"));  // no settings written
    EXPECT_FALSE(folder.exists("zuvelo.db"));
    EXPECT_FALSE(form->backgroundwork());
}

TEST_F(SecondRun, WithTheOldProgramEndedCopiesAtOnce)
{
    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);
    EXPECT_EQ(folder.read("zuvelo-sms"), kNewProgram);
    EXPECT_EQ(launches.size(), 1u);
}

TEST_F(SecondRun, AFailedCopyShowsItsTextAndLeavesTheProgramAsItWas)
{
    // A folder in the program's place cannot be replaced by a file.
    QFile::remove(folder.file("zuvelo-sms"));
    // A folder with content in the program's place makes the copy fail.
    ASSERT_TRUE(QDir(folder.path()).mkpath("zuvelo-sms/keep"));

    makeForm();
    EXPECT_EQ(form->FormCreate(), TForm1::Outcome::EndProgram);

    const auto& box = onlyBox();
    EXPECT_EQ(box.caption, "chyba");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_TRUE(box.text.startsWith("Cannot replace the file")) << box.text.toStdString();
    EXPECT_TRUE(QDir(folder.file("zuvelo-sms/keep")).exists());
    EXPECT_TRUE(launches.empty());
    // The temporary file written beside the program is removed after the failure.
    EXPECT_FALSE(folder.exists(".zuvelo-sms.new"));
    EXPECT_FALSE(folder.exists("zuvelo"));
}

// ---- unconfirmed dump -----------------------------------------------------------------------

class Dump : public SimFormFixture
{
protected:
    void dump()
    {
        // The dump is started by the button on the tools tab, and settle waits for it to end.
        child<QAbstractButton>("Button2")->click();
        settle();
    }
};

TEST_F(Dump, TwoUsesAppendTwoDecodedEntriesAndNothingElse)
{
    // The text holds an ampersand, angle brackets and Czech letters, so the decoding can be
    // checked below.
    formSim().enqueueIncoming("Dobrý den, řešíte & <opravu> šňůry?");
    start();
    dump();
    formSim().enqueueIncoming("Druhá");
    dump();

    EXPECT_TRUE(notifier.boxes.isEmpty());
    const QString log = QString::fromUtf8(folder.read("zuveloa.log"));
    const QStringList entries = log.split("\r\n");
    ASSERT_EQ(entries.size(), 3) << log.toStdString();  // two entries and the end
    // The gateway escapes the text once more than XML needs; one decoding leaves that.
    EXPECT_TRUE(entries[0].contains("Dobrý den, řešíte &amp; &lt;opravu&gt; šňůry?"))
        << log.toStdString();
    EXPECT_FALSE(log.contains("&amp;amp;"));
    // The second dump appends a new entry and does not rewrite the first.
    EXPECT_FALSE(entries[0].contains("Druhá"));
    EXPECT_TRUE(entries[1].contains("Druhá"));
    EXPECT_TRUE(entries[0].startsWith("<?xml"));  // no time stamp before the reply
    EXPECT_FALSE(folder.exists("zuvelo.log"));
    // Dumping only reads the queue; the messages stay unconfirmed.
    EXPECT_EQ(formSim().confirmations().incomingMessages, 0);  // nothing is confirmed
}

struct DumpCase
{
    const char* name;
    std::string faultKind;  // on the gateway's "dump" endpoint
    bool online;
    const char* caption;  // the one box; none when empty
    const char* textStart;
    bool written;
};

class DumpCases : public Dump, public ::testing::WithParamInterface<DumpCase>
{};

TEST_P(DumpCases, WriteOrShowAsTheyShould)
{
    const DumpCase& c = GetParam();
    if (!c.faultKind.empty()) {
        SimFault fault;
        fault.kind = c.faultKind;
        // The id and message are used by the "status" kind and http by the "http" kind.
        fault.id = "401";
        fault.message = "Neplatné přihlášení";
        fault.http = 500;
        formSim().injectFault("dump", fault);
    }
    start({}, c.online);
    dump();

    // An empty caption means the case expects no box.
    if (*c.caption == '\0') {
        EXPECT_TRUE(notifier.boxes.isEmpty());
    } else {
        ASSERT_EQ(notifier.boxes.size(), 1);
        EXPECT_EQ(notifier.boxes[0].caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(notifier.boxes[0].text.startsWith(QString::fromUtf8(c.textStart)))
            << notifier.boxes[0].text.toStdString();
    }
    EXPECT_EQ(folder.exists("zuveloa.log"), c.written);
    if (c.written) {
        // A written file contains the expected text too.
        EXPECT_TRUE(QString::fromUtf8(folder.read("zuveloa.log")).contains(c.textStart));
    }
    EXPECT_FALSE(folder.exists("zuvelo.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DumpCases,
    ::testing::Values(
        // A status reply is the gateway's answer like any other: written, no code box.
        DumpCase{"RefusedLogin", "status", true, "", "Neplatné přihlášení", true},
        DumpCase{"Offline", "", false, "varování", "Nastaly potíže s připojením k internetu.",
                 false},
        DumpCase{"HttpError", "http", true, "chyba", "The gateway answered with HTTP status 500.",
                 false},
        DumpCase{"CutOff", "drop", true, "chyba", "The connection to the gateway broke off",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dump, AnUnwritableFileShowsTheErrorAndKeepsWhatWasThere)
{
    start();
    ASSERT_TRUE(QDir(folder.path()).mkdir("zuveloa.log"));  // a folder where the file goes
    dump();
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0].caption, "chyba");
    // The error text names the file that could not be written.
    EXPECT_TRUE(notifier.boxes[0].text.contains("zuveloa.log"));
}

}  // namespace zuvelo::test
