/*
 * Reads a whole regular file into memory under a byte limit, optionally reporting progress to a
 * callback that may stop the read. On Unix the path is opened non-blocking and fstat on the open
 * descriptor checks its type and size. Blocks of 64 KiB are then read until end of file, with the
 * limit checked again after each; Descriptor closes the file on every exit, a throw included.
 * Elsewhere QFile makes the same checks. Failures throw Error, or FileTooLarge for the limit,
 * naming the file with native separators.
 */
#include "util/BoundedFile.h"

#include "util/Error.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#endif

namespace zuvelo {
namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The limit is shown in whole kilobytes, rounded down: a maxBytes of 4,194,304 reads "larger than
// 4096 kB".
[[noreturn]] void tooLarge(const QString& path, qint64 maxBytes)
{
    throw FileTooLarge(QStringLiteral("The file \"%1\" is larger than %2 kB and was not read.")
                           .arg(shown(path))
                           .arg(maxBytes / 1024));
}

#ifdef Q_OS_UNIX
class Descriptor final
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

[[noreturn]] void failed(const QString& path, const char* what)
{
    throw Error(QStringLiteral("The file \"%1\" cannot be %2: %3")
                    .arg(shown(path), QLatin1StringView(what),
                         QString::fromLocal8Bit(std::strerror(errno))));
}
#endif

}  // namespace

QByteArray readWholeFile(const QString& path, qint64 maxBytes)
{
    // With no callback nothing can stop the read, so the optional always holds the bytes and is
    // dereferenced at once.
    return *readWholeFile(path, maxBytes, ReadProgress());
}

std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxBytes,
                                        const ReadProgress& progress)
{
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        failed(path, "opened");
    }
    struct stat info
    {};
    // Type and size come from the opened descriptor, not the path, so they describe the very file
    // that is read.
    if (::fstat(fd.get(), &info) != 0) {
        failed(path, "read");
    }
    if (!S_ISREG(info.st_mode)) {
        throw Error(
            QStringLiteral("\"%1\" is not a regular file and was not read.").arg(shown(path)));
    }
    if (info.st_size > maxBytes) {
        tooLarge(path, maxBytes);
    }
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(info.st_size));
    char block[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd.get(), block, sizeof block);
        if (got < 0) {
            // A read interrupted by a signal is retried, not reported.
            if (errno == EINTR) {
                continue;
            }
            failed(path, "read");
        }
        if (got == 0) {
            return bytes;
        }
        // A file that grows while it is read is held to the same limit.
        if (bytes.size() + got > maxBytes) {
            tooLarge(path, maxBytes);
        }
        bytes.append(block, static_cast<qsizetype>(got));
        // The callback gets the total so far and the size fstat gave; false drops the bytes read
        // and yields nullopt, which callers tell apart from an empty file.
        if (progress && !progress(bytes.size(), info.st_size)) {
            return std::nullopt;
        }
    }
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("The file \"%1\" cannot be opened: %2")
                        .arg(shown(path), file.errorString()));
    }
    if (file.isSequential()) {
        throw Error(
            QStringLiteral("\"%1\" is not a regular file and was not read.").arg(shown(path)));
    }
    if (file.size() > maxBytes) {
        tooLarge(path, maxBytes);
    }
    QByteArray bytes;
    while (!file.atEnd() && bytes.size() < maxBytes) {
        // A block asks for at most 64 KiB and never more than the room left: with 10,000 bytes
        // left it asks for 10,000.
        const QByteArray block = file.read(std::min<qint64>(64 * 1024, maxBytes - bytes.size()));
        if (block.isEmpty()) {
            break;
        }
        bytes.append(block);
        if (progress && !progress(bytes.size(), file.size())) {
            return std::nullopt;
        }
    }
    return bytes;
#endif
}

}  // namespace zuvelo
