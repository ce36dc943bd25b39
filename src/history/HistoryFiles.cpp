/*
 * Writes history text to disk in two ways. A view file goes to a new file named after a day count,
 * and a taken name moves on to a numbered one. An export is streamed through QSaveFile as UTF-8
 * with a BOM and CR LF line ends. Every thrown Error begins with the path in native separators.
 */
#include "history/HistoryFiles.h"

#include "util/Error.h"
#include "util/Regional.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringEncoder>

namespace zuvelo {
namespace {

// The origin of the day count that names view files.
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

QString viewFileName(const QDateTime& moment)
{
    // Local wall-clock time, as the day count has always been read.
    const QDateTime local(moment.date(), moment.time(), Qt::UTC);
    const QDateTime zero(kDayZero.date(), kDayZero.time(), Qt::UTC);
    const double days = static_cast<double>(zero.msecsTo(local)) / 86'400'000.0;
    return regionalNumber(days) + QStringLiteral(".txt");
}

QString writeViewFile(const QString& folder, const QDateTime& moment, const QStringList& lines)
{
    const QByteArray bytes = encodeLinesWithBom(lines);
    const QString name = viewFileName(moment);
    const QString stem = name.left(name.size() - 4);
    // The first attempt is the plain name, then stem-1 up to stem-99; after that the function
    // throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path =
            folder + (attempt == 0 ? name : QStringLiteral("%1-%2.txt").arg(stem).arg(attempt));
        QFile file(path);
        // NewOnly: created here or not at all, never through a file or link already there.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            // Only a name already taken moves on to the next attempt; any other open failure
            // throws.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                continue;
            }
            throw Error(failure(path, file.errorString()));
        }
        // A partial write removes the file, so no truncated view file is left behind.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.remove();
            throw Error(failure(path, reason));
        }
        return path;
    }
    throw Error(failure(folder + name, QStringLiteral("no free file name.")));
}

void writeExportFile(const QString& path,
                     const std::function<void(const std::function<void(const QString&)>&)>& produce)
{
    // QSaveFile replaces the path only on commit, so a throw before commit leaves an existing file
    // unchanged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw Error(failure(path, file.errorString()));
    }
    QByteArray buffer("\xEF\xBB\xBF");
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size()) {
            throw Error(failure(path, file.errorString()));
        }
        buffer.clear();
    };
    QStringEncoder utf8(QStringEncoder::Utf8);
    produce([&](const QString& line) {
        buffer += utf8(line);
        buffer += "\r\n";
        // The buffer is written once it passes 65536 bytes, which bounds memory for a large
        // export.
        if (buffer.size() > 1 << 16) {
            flush();
        }
    });
    // Writes the rest; with no lines at all, the file holds only the BOM.
    flush();
    if (!file.commit()) {
        throw Error(failure(path, file.errorString()));
    }
}

}  // namespace zuvelo
