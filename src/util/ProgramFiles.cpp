/*
 * Recognises the files the program keeps beside itself. isProgramFileName compares a bare name,
 * case-insensitively, against one fixed list. isProgramFile adds a folder check: the name must
 * match and its folder must resolve to the program folder or the executable's folder. On Unix it
 * also catches any other name that reaches one of the kept files.
 */
#include "util/ProgramFiles.h"

#include "util/ExecutableNames.h"
#include "util/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <array>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace zuvelo {
namespace {

// Nineteen names: the shared constants plus the literal companions. Order does not matter, since
// every lookup scans the whole list.
const std::array<QLatin1StringView, 19> kNames = {
    kSettingsFile,
    kPlainSettingsFile,
    kExchangeLog,
    kDumpLog,
    kUpdateBackup,
    kSendJournal,
    kLocalFileName,
    kGridLayoutFile,
    kUdlFileName,
    kSdlFileName,
    kLanguageFolder,
    kProgramExecutable,
    kUpdateExecutable,
    QLatin1StringView("zuvelo.exe"),
    QLatin1StringView("zuveloa.exe"),
    QLatin1StringView("zuvelo.log.1"),
    QLatin1StringView("zuvelo.db-wal"),
    QLatin1StringView("zuvelo.db-shm"),
    QLatin1StringView("zuvelo.db-journal"),
};

bool sameFolder(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path that does not exist, so the isEmpty check keeps two
    // missing folders from comparing equal.
    const QString left = QFileInfo(a).canonicalFilePath();
    return !left.isEmpty() && left == QFileInfo(b).canonicalFilePath();
}

#ifdef Q_OS_UNIX
bool sameFile(const QString& a, const QString& b)
{
    struct stat left = {};
    struct stat right = {};
    // stat follows symbolic links, so a link and a second hard link both end on the kept file's
    // device and inode; a stat failure on either side gives false.
    return ::stat(QFile::encodeName(a).constData(), &left) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &right) == 0 && left.st_dev == right.st_dev &&
           left.st_ino == right.st_ino;
}
#endif

}  // namespace

bool isProgramFileName(const QString& name)
{
    for (const QLatin1StringView& own : kNames) {
        if (name.compare(own, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool isProgramFile(const QString& path)
{
    // The two folders differ when the kept files live in the per-user folder; when they are the
    // same, the folder is simply checked twice.
    const QStringList folders = {programFolder(), QCoreApplication::applicationDirPath()};
    const QFileInfo info(path);
    for (const QString& folder : folders) {
        // For example "ZUVELO.LOG.1" in the program folder matches on its name and folder alone.
        if (isProgramFileName(info.fileName()) && sameFolder(info.absolutePath(), folder)) {
            return true;
        }
#ifdef Q_OS_UNIX
        // Another name for one of them: a link, a second hard link.
        for (const QLatin1StringView& own : kNames) {
            // Each kept name is tried in each folder, so a file elsewhere under any name still
            // counts when it is one of them.
            if (sameFile(path, QDir(folder).filePath(own))) {
                return true;
            }
        }
#endif
    }
    return false;
}

}  // namespace zuvelo
