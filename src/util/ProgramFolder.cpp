/*
 * Works out the folder for the kept files, and the defaults folder that sits beside it in a
 * system-wide install. Both can be overridden for tests. The overrides live in function-local
 * statics and are checked on every call, before the detected value, which is cached on first use.
 * Every folder returned ends with a single '/'.
 */
#include "util/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zuvelo {
namespace {

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString& overrideDefaults()
{
    static QString folder;
    return folder;
}

QString withSeparator(const QString& folder)
{
    // cleanPath drops trailing and doubled separators, e.g. "/tmp/x//" gives "/tmp/x" and then
    // "/tmp/x/". The endsWith check keeps the root "/" from becoming "//".
    QString path = QDir::cleanPath(folder);
    if (!path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

QString detectFolder()
{
    const QString exeFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(exeFolder).isWritable()) {
        return withSeparator(exeFolder);
    }
    // The per-user data folder is created here so that later writes find it.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return withSeparator(data);
}

}  // namespace

QString programFolder()
{
    if (!overrideFolder().isEmpty()) {
        return overrideFolder();
    }
    // Detection runs once, so a change in the folder's writability during the run is not seen.
    static const QString detected = detectFolder();
    return detected;
}

void setProgramFolder(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : withSeparator(folder);
}

QString defaultsFolder()
{
    // Once either override is set, only the defaults override counts, even when it is empty. A
    // test that moves just the program folder therefore reads no real defaults.
    if (!overrideDefaults().isEmpty() || !overrideFolder().isEmpty()) {
        return overrideDefaults();
    }
    const QString exeFolder = withSeparator(QCoreApplication::applicationDirPath());
    // Example: an executable in /usr/bin/ that cannot be written puts the kept files in the
    // per-user folder, and the result is "/usr/bin/".
    return programFolder() == exeFolder ? QString() : exeFolder;
}

void setDefaultsFolder(const QString& folder)
{
    overrideDefaults() = folder.isEmpty() ? QString() : withSeparator(folder);
}

QString languageFolder(const QString& executableFolder)
{
    const QDir beside(executableFolder);
    if (beside.exists(QStringLiteral("lng"))) {
        return beside.filePath(QStringLiteral("lng"));
    }
    const QString installed =
        QDir::cleanPath(beside.filePath(QStringLiteral("../share/zuvelo/lng")));
    // When neither folder exists, the path beside the executable is still returned, so callers
    // always get a path.
    return QFileInfo(installed).isDir() ? installed : beside.filePath(QStringLiteral("lng"));
}

}  // namespace zuvelo
