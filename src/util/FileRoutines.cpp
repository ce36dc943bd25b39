/*
 * Small file helpers that report each failure as an Error carrying the file's native path and Qt's
 * reason. appendline leaves opening to openPlainForAppend and writes one UTF-8 line with CR LF,
 * flushing before it returns. copywholefile refuses to copy a file onto itself, then copies in
 * fixed blocks, checking every read and write against the size found at the start. tempfolder adds
 * the trailing slash.
 */
#include "util/FileRoutines.h"

#include "util/Error.h"
#include "util/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zuvelo {
namespace {

constexpr qint64 kCopyBlock = 8194;

QString shown(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
}

[[noreturn]] void fail(const QString& what, const QFile& file)
{
    throw Error(
        QStringLiteral("%1 \"%2\": %3").arg(what, shown(file.fileName()), file.errorString()));
}

}  // namespace

void appendline(const QString& fileName, const QString& line)
{
    // Logs hold customers' numbers and texts: a file made here is the owner's alone.
    const std::unique_ptr<QFile> file = openPlainForAppend(fileName);
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // A short write or a failed flush throws, so a call that returns has handed the whole line to
    // the system.
    if (file->write(bytes) != bytes.size() || !file->flush()) {
        throw Error(QStringLiteral("Cannot write to the file \"%1\": %2")
                        .arg(shown(fileName), file->errorString()));
    }
}

void copywholefile(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot open the file"), in);
    }
    // Truncating the destination would destroy a source that is the same file.
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    // Canonical paths resolve links and relative parts; a destination that does not exist yet has
    // an empty canonical path and never matches.
    if (canonicalSource == QFileInfo(destination).canonicalFilePath()) {
        throw Error(QStringLiteral("Cannot copy the file \"%1\" onto itself").arg(shown(source)));
    }
    const bool existed = QFileInfo::exists(destination);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(QStringLiteral("Cannot create the file"), out);
    }
    // A new copy of an executable must stay executable.
    if (!existed) {
        out.setPermissions(in.permissions());
    }

    const qint64 size = in.size();
    QByteArray block(kCopyBlock, Qt::Uninitialized);
    qint64 copied = 0;
    // The loop runs to the size read at the start: an empty source copies nothing, and one that
    // shrinks meanwhile throws once a read returns 0 too early.
    while (copied < size) {
        const qint64 got = in.read(block.data(), kCopyBlock);
        if (got < 0) {
            fail(QStringLiteral("Cannot read the file"), in);
        }
        if (got == 0) {
            throw Error(QStringLiteral("The file \"%1\" ended after %2 of %3 bytes")
                            .arg(shown(source))
                            .arg(copied)
                            .arg(size));
        }
        if (out.write(block.constData(), got) != got) {
            fail(QStringLiteral("Cannot write to the file"), out);
        }
        copied += got;
    }
    if (!out.flush()) {
        fail(QStringLiteral("Cannot write to the file"), out);
    }
}

QString tempfolder()
{
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

}  // namespace zuvelo
