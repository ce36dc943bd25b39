// Start-up to the main window shown (settings, the history database, the grids, the window's
// components) against a bare Qt main window, both offscreen in one process. Prints figures
// only. Usage: bench_startup [runs=7]

#include "app/TForm1.h"
#include "common/ScriptedDialogs.h"
#include "common/TestFolder.h"
#include "util/Dm.h"
#include "util/NetState.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace zuvelo;

namespace {

// Shows the window and serves events until it is on the screen.
void showAndWait(QWidget& window)
{
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QCoreApplication::processEvents();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    setOnlineOverride(false);
    Dm dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"));

    std::vector<double> bare;
    std::vector<double> ours;
    for (int run = 0; run < runs; ++run) {
        {
            QElapsedTimer timer;
            timer.start();
            QMainWindow window;
            window.resize(800, 600);
            showAndWait(window);
            bare.push_back(timer.nsecsElapsed() / 1e6);
        }
        {
            // A first start: the history database is created, as on a new install.
            test::TestFolder folder;
            folder.write("zuvelo.ini",
                         "[setup]\r\nlic=ano\r\nkreditchb=0\r\ndeliverychb=0\r\nincomingchb=0\r\n"
                         "noveverzechb=0\r\n");
            test::ScriptedDialogs dialogs;
            FormOptions options;
            options.dialogs = &dialogs;
            options.exitProcess = [] {};
            options.quit = [] {};
            QElapsedTimer timer;
            timer.start();
            TForm1 form(std::move(options));
            if (form.FormCreate() != TForm1::Outcome::Run) {
                std::fprintf(stderr, "the window did not start\n");
                return 1;
            }
            showAndWait(form);
            ours.push_back(timer.nsecsElapsed() / 1e6);
            form.FormClose();
        }
    }
    const double b = median(bare);
    const double o = median(ours);
    std::printf(
        "start-up to the window shown: %.1f ms (median of %d); a bare Qt window: %.1f ms; "
        "ratio %.1f\n",
        o, runs, b, o / b);
    return 0;
}
