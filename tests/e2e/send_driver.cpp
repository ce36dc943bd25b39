// A process that sends one message from the real window, for the tests that end it in the
// middle of the send. Usage: e2e_send_driver <program folder> <phone> <text> <name>
// Prints "sent: <result>" when the send is over.

#include "app/TForm1.h"
#include "common/ScriptedDialogs.h"
#include "messaging/ui/ComposeTab.h"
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
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: e2e_send_driver <folder> <phone> <text> <name>\n");
        return 2;
    }
    zuvelo::setProgramFolder(arguments[1]);
    zuvelo::setOnlineOverride(true);
    zuvelo::Dm dm(QDir(ZUVELO_SOURCE_DIR).filePath("lng"));
    zuvelo::test::ScriptedDialogs dialogs;

    zuvelo::FormOptions options;
    options.arguments = {QStringLiteral("x"), arguments[2], arguments[3], arguments[4]};
    options.executableName = QStringLiteral("zuvelo-sms");
    options.dialogs = &dialogs;
    zuvelo::TForm1 form(std::move(options));
    if (form.FormCreate() != zuvelo::TForm1::Outcome::Run) {
        return 1;
    }
    std::printf("started\n");
    std::fflush(stdout);
    form.poslatbClick();
    while (form.compose().sending()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    std::printf("sent: %s\n", qPrintable(dialogs.panels[0]));
    std::fflush(stdout);
    form.FormClose();
    return form.closed() ? 0 : QApplication::exec();
}
