/*
 * Vets and installs an offered update. furtherFiles checks the offer's file list, and
 * verifyExecutable checks the new executable's hash and version. installUpdate runs the sequence:
 * vet names, back up, download, verify, then fetch the further files into the executable's folder.
 * deviceName and plainFileName keep every further file inside that folder and away from Windows
 * device names.
 */
#include "update/UpdateInstall.h"

#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/FileRoutines.h"
#include "util/ProgramFiles.h"
#include "util/TextSplit.h"
#include "util/VersionText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuvelo {
namespace {

// Windows opens these devices whatever the folder or extension.
bool deviceName(const QString& name)
{
    // Only the part before the first dot counts, upper-cased, so "nul.txt" and "Con" both yield a
    // device base.
    const QString base = name.section(QLatin1Char('.'), 0, 0).toUpper();
    if (base == QLatin1String("CON") || base == QLatin1String("PRN") ||
        base == QLatin1String("AUX") || base == QLatin1String("NUL")) {
        return true;
    }
    // Covers COM1 to COM9 and LPT1 to LPT9; "COM0" fails the digit test and "COM10" fails the
    // length test.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= u'1' && base[3] <= u'9';
}

// A name that stays in the folder on every system: no separator, drive or stream, no parent,
// and no trailing dot or space, which Windows drops to reach another file.
bool plainFileName(const QString& name)
{
    // A ".." anywhere is refused, not only as the whole name, so "a..b" is refused too.
    if (name.contains(QLatin1String("..")) || name.endsWith(QLatin1Char('.')) ||
        name.endsWith(QLatin1Char(' ')) || deviceName(name)) {
        return false;
    }
    for (const QChar ch : name) {
        // Characters below 0x20 are control characters; they are refused along with both
        // separators and the colon that would name a drive or stream.
        if (ch == u'/' || ch == u'\\' || ch == u':' || ch.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}

QString sha256Hex(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An unreadable file yields an empty string, which never equals a non-empty offered hash, so
    // the check fails.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    // toHex gives lower case; the comparison in verifyExecutable ignores case in any event.
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace

QStringList furtherFiles(const Tnovaverze& offer, const QString& ownExecutable)
{
    QStringList names;
    // For "a.dll;b.dat;" the trailing empty piece is skipped, giving a.dll and b.dat.
    for (const QString& name : splittext(QLatin1Char(';'), offer.soubory)) {
        if (name.isEmpty()) {
            continue;  // the bare folder is no file
        }
        // The list is returned only when every name passes, so one bad name refuses the whole
        // offer before anything is downloaded.
        if (!plainFileName(name) || isProgramFileName(name) ||
            (!ownExecutable.isEmpty() && name.compare(ownExecutable, Qt::CaseInsensitive) == 0)) {
            throw Error(dmText(Txt::UpdateFileRefused) + QStringLiteral(" \"") + name +
                        QLatin1Char('"'));
        }
        names.append(name);
    }
    return names;
}

bool installedSystemWide(const QString& executablePath, const QString& programFolder)
{
    // Canonical paths resolve links and relative parts, so the same folder reached two ways
    // compares equal.
    const QFileInfo folder(QFileInfo(executablePath).absolutePath());
    return folder.canonicalFilePath() != QFileInfo(programFolder).canonicalFilePath() ||
           !folder.isWritable();
}

void verifyExecutable(const QString& path, const Tnovaverze& offer)
{
    // Without a hash in the offer this check is skipped; the version check below always runs.
    if (!offer.sha256.isEmpty() &&
        sha256Hex(path).compare(offer.sha256, Qt::CaseInsensitive) != 0) {
        throw Error(dmText(Txt::UpdateChecksumMismatch));
    }
    const QString version = versiontext(path);
    // An executable whose version cannot be read counts as a mismatch and is reported as "?".
    if (version.isEmpty() || version != offer.verzezuvelo) {
        throw Error(dmText(Txt::UpdateVersionMismatch)
                        .arg(version.isEmpty() ? QStringLiteral("?") : version, offer.verzezuvelo));
    }
}

void installUpdate(const UpdateService& service, const Tnovaverze& offer,
                   const QString& executablePath, const UpdateService::Progress& progress)
{
    // Refused before anything is written or fetched.
    const QStringList names = furtherFiles(offer, QFileInfo(executablePath).fileName());
    const QDir folder = QFileInfo(executablePath).absoluteDir();
    // The backup is written before any download, so a later failure still finds the old executable
    // copied.
    copywholefile(executablePath, folder.filePath(kUpdateBackup));
    const QString executable = folder.filePath(kUpdateExecutable);
    // Downloaded under the update's own name with the running executable's permissions, so it can
    // be started the same way.
    service.download(UpdateService::kServedExecutable, executable, progress,
                     QFile::permissions(executablePath));
    // Only the new executable is removed on failure; the backup stays.
    try {
        verifyExecutable(executable, offer);
    } catch (const Error&) {
        QFile::remove(executable);  // never started, not even by mistake
        throw;
    }
    // Further files go straight to their final names; each is replaced only once its download is
    // complete.
    for (const QString& name : names) {
        service.download(name, folder.filePath(name), progress);
    }
}

}  // namespace zuvelo
