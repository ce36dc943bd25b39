#include "update/UpdateInstall.h"

#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/FileRoutines.h"
#include "util/TextSplit.h"

#include <QDir>
#include <QFileInfo>

namespace zuvelo {
namespace {

bool safeFileName(const QString& name)
{
    if (name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1String(".."))) {
        return false;
    }
    for (const QChar ch : name) {
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}

}  // namespace

QStringList furtherFiles(const Tnovaverze& offer)
{
    QStringList names;
    for (const QString& name : splittext(QLatin1Char(';'), offer.soubory)) {
        if (name.isEmpty()) {
            continue;  // the bare folder is no file
        }
        if (!safeFileName(name)) {
            throw Error(QStringLiteral("The update names a file outside the program's folder: "
                                       "\"%1\". Nothing was installed.")
                            .arg(name));
        }
        names.append(name);
    }
    return names;
}

bool installedSystemWide(const QString& executablePath, const QString& programFolder)
{
    const QFileInfo folder(QFileInfo(executablePath).absolutePath());
    return folder.canonicalFilePath() != QFileInfo(programFolder).canonicalFilePath() ||
           !folder.isWritable();
}

void installUpdate(const UpdateService& service, const Tnovaverze& offer,
                   const QString& executablePath, const UpdateService::Progress& progress)
{
    const QStringList names = furtherFiles(offer);
    const QDir folder = QFileInfo(executablePath).absoluteDir();
    copywholefile(executablePath, folder.filePath(kUpdateBackup));
    service.download(UpdateService::kServedExecutable, folder.filePath(kUpdateExecutable), progress,
                     QFile::permissions(executablePath));
    for (const QString& name : names) {
        service.download(name, folder.filePath(name), progress);
    }
}

}  // namespace zuvelo
