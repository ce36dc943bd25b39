#include "update/ReplacementRun.h"

#include "util/Error.h"
#include "util/FileRoutines.h"
#include "util/Launch.h"
#include "util/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <filesystem>
#include <system_error>

namespace zuvelo {
namespace {

// The second run has no window and no events to serve while the first one ends.
void wait(std::chrono::milliseconds time)
{
    QThread::msleep(static_cast<unsigned long>(time.count()));
}

}  // namespace

QString ReplacementRun::run() const
{
    wait(firstWait);
    // By its whole path: only the program in this folder is ended, not another install.
    if (isprocessrunning(target)) {
        endprocesses(target);
        wait(endWait);
    }
    // The copy goes beside the program and takes its name in one step, so a copy that fails
    // half-way never leaves a broken program behind.
    const QFileInfo targetInfo(target);
    const QString fresh =
        targetInfo.absoluteDir().filePath(QStringLiteral(".%1.new").arg(targetInfo.fileName()));
    try {
        copywholefile(ownPath, fresh);
        QFile::setPermissions(fresh, QFile::permissions(ownPath));
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(fresh).toStdString(),
                                QFile::encodeName(target).toStdString(), error);
        if (error) {
            throw Error(QStringLiteral("Cannot replace the file \"%1\": %2")
                            .arg(target, QString::fromStdString(error.message())));
        }
    } catch (const Error& error) {
        QFile::remove(fresh);
        return error.text();
    }
    launchfile(target, QString(), QString());
    return {};
}

}  // namespace zuvelo
