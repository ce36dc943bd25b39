// Recipient list files: the time to refuse a 100 MB list of each format and a list past the
// entry limit, the time to read a list of 100,000 entries, and that load through the real
// window (offscreen) with the longest time its event loop went unserved. Prints figures only.

#include "LongestStall.h"
#include "app/TForm1.h"
#include "common/ScriptedDialogs.h"
#include "common/TestFolder.h"
#include "recipients/ListReader.h"
#include "recipients/RecipientFiles.h"
#include "recipients/ui/RecipientFileCommands.h"
#include "recipients/ui/RecipientList.h"
#include "util/Dm.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

using namespace zuvelo;

namespace {

// The lists are built with exactly the reader's maximum entry count, so the read benchmarks reach
// the limit without passing it.
constexpr int kEntries = ListReader::kMaxEntries;

// Set in main before writeFiles runs; path() dereferences it, so nothing may call path() before
// then.
test::TestFolder* g_folder = nullptr;

QString path(const char* name)
{
    return g_folder->file(QString::fromLatin1(name));
}

// A file that cannot be opened or is written short ends the process with code 1, because the
// timings over a partial file would not hold.
void writeFile(const char* name, const QByteArray& bytes)
{
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", name);
        std::exit(1);
    }
}

// Line i reads "Zákazník i = 601" and i % 1000000 padded to six digits, with CRLF: i = 42 gives
// "Zákazník 42 = 601000042".
QByteArray lines(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i) {
        bytes += QStringLiteral("Zákazník %1 = 601%2\r\n")
                     .arg(i)
                     .arg(i % 1000000, 6, 10, QChar('0'))
                     .toUtf8();
    }
    return bytes;
}

// The same texts as lines(), as list items; the flag is false for every third one (i = 0, 3, 6,
// …).
QList<ListItem> items(int n)
{
    QList<ListItem> list;
    for (int i = 0; i < n; ++i) {
        list.append(
            {QStringLiteral("Zákazník %1 = 601%2").arg(i).arg(i % 1000000, 6, 10, QChar('0')),
             i % 3 != 0});
    }
    return list;
}

// The two files found in the field: 13.1 million empty records, and 4.6 million lines.
void writeFiles()
{
    // 100 MiB of zero bytes.
    writeFile("huge.sez", QByteArray(100 * 1024 * 1024, '\0'));
    // The 200,000-line block is repeated until the text reaches 100 MiB, so the file can pass that
    // size by up to one block.
    const QByteArray someLines = lines(200'000);
    QByteArray huge;
    while (huge.size() < 100 * 1024 * 1024) {
        huge += someLines;
    }
    writeFile("huge.txt", huge);
    // Within the size limit, past the entry limit.
    writeFile("long.sez", QByteArray(15 * 1024 * 1024, '\0'));
    // Every byte is a newline, so the text file is 15 MiB of empty lines.
    writeFile("long.txt", QByteArray(15 * 1024 * 1024, '\n'));
    // encodeRecipientList writes the items in the sez form that the reader parses.
    writeFile("list.sez", encodeRecipientList(items(kEntries)));
    writeFile("list.txt", lines(kEntries));
}

void read(benchmark::State& state, ListFormat format, const char* name,
          ListReadResult::Outcome expected)
{
    // The reader is built once, outside the timed loop, so only read() is timed.
    const ListReader reader(format);
    // The cancel flag is never set, so each read runs until it has an outcome.
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const ListReadResult result = reader.read(path(name), cancel, [](int) {});
        // A different outcome stops the benchmark with an error, so a refusal is never timed as a
        // read, nor a read as a refusal.
        if (result.outcome != expected) {
            state.SkipWithError("unexpected outcome");
            return;
        }
        // Keeps the result in use, so the read cannot be optimised away.
        benchmark::DoNotOptimize(result.items.size());
    }
}

using Outcome = ListReadResult::Outcome;
// The units differ per case, so each figure prints at a readable scale.
BENCHMARK_CAPTURE(read, refuse_100MB_sez, ListFormat::Sez, "huge.sez", Outcome::TooLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(read, refuse_100MB_txt, ListFormat::Text, "huge.txt", Outcome::TooLarge)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(read, refuse_15MB_past_limit_sez, ListFormat::Sez, "long.sez",
                  Outcome::TooManyEntries)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, refuse_15MB_past_limit_txt, ListFormat::Text, "long.txt",
                  Outcome::TooManyEntries)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, read_100000_sez, ListFormat::Sez, "list.sez", Outcome::Read)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(read, read_100000_txt, ListFormat::Text, "list.txt", Outcome::Read)
    ->Unit(benchmark::kMillisecond);

// A load through the window, from the menu command to the list filled: its time, and the
// longest gap between two ticks of a 1 ms timer on the UI thread meanwhile.
void windowLoad(TForm1& form, test::ScriptedDialogs& dialogs, const char* action, const char* name)
{
    RecipientFileCommands& files = form.recipientFiles();
    // The list is emptied first, so the printed count covers only this load.
    form.recipients().removeAll();
    QElapsedTimer clock;
    clock.start();
    const double longest = bench::longestStallMs([&] {
        QEventLoop loop;
        // The local loop ends when the file commands report that the load has ended.
        QObject::connect(&files, &RecipientFileCommands::loadEnded, &loop, &QEventLoop::quit);
        // The scripted dialogs return this path from the next file dialog, so the menu command
        // opens the file without a person.
        dialogs.nextFileName(path(name));
        // Finds the menu action by its object name and triggers it, the path a menu click takes.
        form.findChild<QAction*>(QString::fromLatin1(action))->trigger();
        loop.exec();
    });
    const double total = clock.nsecsElapsed() / 1e6;
    std::printf("window load of %s (%.0f MB): %.1f ms, longest UI stall %.1f ms, %d items\n", name,
                QFileInfo(path(name)).size() / 1e6, total, longest, form.recipients().count());
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removes the benchmark flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    test::TestFolder folder;
    g_folder = &folder;
    writeFiles();
    benchmark::RunSpecifiedBenchmarks();

    // The settings file is written after the benchmarks and before the window is made, which reads
    // it when it starts.
    folder.write("zuvelo.ini",
                 "[setup]\r\nlic=ano\r\nhromadnesmschb=1\r\nkreditchb=0\r\n"
                 "noveverzechb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n");
    Dm dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"));
    test::ScriptedDialogs dialogs;
    FormOptions options;
    options.dialogs = &dialogs;
    // Exit and quit do nothing, so the window cannot end the benchmark process.
    options.exitProcess = [] {};
    options.quit = [] {};
    TForm1 form(std::move(options));
    // Any outcome other than Run ends the program with code 1.
    if (form.FormCreate() != TForm1::Outcome::Run) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    form.show();
    // A sez list, then a text list through the csv import command, then the 100 MB sez, which the
    // read benchmarks expect to be refused.
    windowLoad(form, dialogs, "nastseznampjemc1", "list.sez");
    windowLoad(form, dialogs, "importcsv1", "list.txt");
    windowLoad(form, dialogs, "nastseznampjemc1", "huge.sez");
    benchmark::Shutdown();
    return 0;
}
