#include "app/SignalCloser.h"
#include "app/TForm1.h"
#include "util/Dm.h"
#include "util/ExecutableNames.h"
#include "util/ProgramFolder.h"
#include "util/VersionText.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <string_view>

namespace {

constexpr char kUsage[] =
    "Usage: zuvelo-sms [MODE [PHONE [TEXT [NAME [ontop]]]]]\n"
    "\n"
    "Sends SMS messages to a shop's customers through a web SMS gateway and keeps their\n"
    "history. The shop's main program starts it pre-filled:\n"
    "  MODE    neviditelny starts with the window hidden; any other word shows it\n"
    "  PHONE   the recipient's number\n"
    "  TEXT    the message\n"
    "  NAME    the recipient's name\n"
    "  ontop   keeps the window above the others\n"
    "An argument containing showlogin anywhere asks for the database login.\n"
    "\n"
    "  --version  prints the version and ends\n"
    "  --help     prints this text and ends\n"
    "\n"
    "From the source tree, ./scripts/run.sh --demo starts it against the built-in gateway\n"
    "simulator.\n";

// Answered before any display or file is touched, so they work anywhere.
bool answeredAlone(int argc, char** argv)
{
    if (argc != 2) {
        return false;
    }
    const std::string_view argument(argv[1]);
    if (argument == "--version") {
        std::printf("zuvelo %s\n", qPrintable(zuvelo::ownVersion()));
        return true;
    }
    if (argument == "--help") {
        std::fputs(kUsage, stdout);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (answeredAlone(argc, argv)) {
        return 0;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo"));
    // Lets the desktop match the window with the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cz.zuvelo.sms"));
    // The window may be hidden or in the tray while a box closes; only the shutdown quits.
    QApplication::setQuitOnLastWindowClosed(false);

    // The catalogue exists before anything can show a message.
    zuvelo::Dm dm(zuvelo::languageFolder(QCoreApplication::applicationDirPath()));

    zuvelo::FormOptions options;
    options.arguments = QCoreApplication::arguments().mid(1);
    options.executablePath = QCoreApplication::applicationFilePath();
    options.executableName = QFileInfo(options.executablePath).fileName();
    zuvelo::TForm1 form(std::move(options));
    const zuvelo::TForm1::Outcome outcome = form.FormCreate();

    switch (outcome) {
        case zuvelo::TForm1::Outcome::EndProgram:
            return 0;
        case zuvelo::TForm1::Outcome::CloseNormally:
            form.FormClose();
            // Work still running ends in the event loop, within the shutdown's grace.
            return form.closed() ? 0 : QApplication::exec();
        case zuvelo::TForm1::Outcome::Run:
            break;
    }
    zuvelo::SignalCloser closer([&form] { form.FormClose(); });
    if (form.showsAtStart()) {
        form.show();
    }
    return QApplication::exec();
}
