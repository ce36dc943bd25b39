#include "app/SignalCloser.h"
#include "app/TForm1.h"
#include "util/Dm.h"
#include "util/ExecutableNames.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuvelo"));
    // The window may be hidden or in the tray while a box closes; only the shutdown quits.
    QApplication::setQuitOnLastWindowClosed(false);

    // The catalogue exists before anything can show a message.
    zuvelo::Dm dm(QDir(QCoreApplication::applicationDirPath()).filePath(zuvelo::kLanguageFolder));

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
            return 0;
        case zuvelo::TForm1::Outcome::Run:
            break;
    }
    zuvelo::SignalCloser closer([&form] { form.FormClose(); });
    if (form.showsAtStart()) {
        form.show();
    }
    return QApplication::exec();
}
