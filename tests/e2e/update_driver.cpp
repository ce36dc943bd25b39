// The running program of an update: checks for a new version from the real window, answers
// Yes and installs it. Usage: e2e_update_driver <program folder>
// The program's executable is <program folder>/zuvelo-sms. Prints each box as
// "box: <caption>: <text>", then "closed" when the window closed for the new version.

#include "app/TForm1.h"
#include "app/context/WindowContext.h"
#include "common/ScriptedDialogs.h"
#include "util/Dm.h"
#include "util/NetState.h"
#include "util/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: e2e_update_driver <folder>\n");
        return 2;
    }
    zuvelo::setProgramFolder(arguments[1]);
    zuvelo::setOnlineOverride(true);
    zuvelo::Dm dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"));
    zuvelo::test::ScriptedDialogs dialogs;
    dialogs.answerNext(true);

    bool closed = false;
    zuvelo::FormOptions options;
    options.executableName = QStringLiteral("zuvelo-sms");
    options.executablePath = QDir(arguments[1]).filePath(QStringLiteral("zuvelo-sms"));
    options.dialogs = &dialogs;
    options.quit = [&closed] { closed = true; };
    options.exitProcess = [&closed] { closed = true; };
    zuvelo::TForm1 form(std::move(options));
    if (form.FormCreate() != zuvelo::TForm1::Outcome::Run) {
        return 1;
    }
    form.overeniverzeaExecute();
    while (form.context().busy() || (form.context().closing() && !closed)) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    for (const auto& box : dialogs.boxes) {
        std::printf("box: %s: %s\n", qPrintable(box.caption), qPrintable(box.text));
    }
    std::printf("%s\n", closed ? "closed" : "running");
    std::fflush(stdout);
    if (!closed) {
        form.FormClose();
    }
    return 0;
}
