/*
 * Opens a file for appending or reading only when it is a regular file with a single link. On Unix
 * the path is opened by descriptor with O_NOFOLLOW and O_NONBLOCK, checked with fstat, and only
 * then wrapped in a QFile; links, pipes and special files raise NotPlainFile, other failures raise
 * Error. Elsewhere a plain QFile is opened without these checks. Reading a missing file gives
 * nullptr rather than an exception.
 */
#include "util/PlainFile.h"

#include <QDir>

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

[[noreturn]] void notPlain(const QString& path)
{
    throw NotPlainFile(QStringLiteral("\"%1\" is not a plain file of the program and was not used.")
                           .arg(shown(path)));
}

#ifdef Q_OS_UNIX
[[noreturn]] void failed(const QString& path)
{
    // errno is saved at once, before building the messages can change it.
    const int error = errno;
    // O_NOFOLLOW answers a link with ELOOP; O_NONBLOCK a pipe without a reader with ENXIO.
    if (error == ELOOP || error == ENXIO) {
        notPlain(path);
    }
    throw Error(QStringLiteral("The file \"%1\" cannot be opened: %2")
                    .arg(shown(path), QString::fromLocal8Bit(std::strerror(error))));
}

// Takes the descriptor over; it is closed on every path.
std::unique_ptr<QFile> adopt(int fd, const QString& path, QIODevice::OpenMode mode)
{
    struct stat info
    {};
    // A failed fstat leaves info zeroed, so it is reported as not plain rather than as a folder; a
    // file with a second hard link is refused as well.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) {
            // Nothing could be written through a folder: a plain failure to write.
            throw Error(QStringLiteral("The file \"%1\" cannot be opened: it is a folder")
                            .arg(shown(path)));
        }
        notPlain(path);
    }
    // Regular files never block; later writes need no special handling.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile closes the descriptor from now on; only a failed open has to
    // close it here.
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(QStringLiteral("The file \"%1\" cannot be opened: %2")
                        .arg(shown(path), file->errorString()));
    }
    return file;
}

int openDescriptor(const QString& path, int flags, mode_t mode = 0)
{
    int fd = -1;
    // Retried when a signal interrupts the call.
    do {
        // O_NONBLOCK keeps opening a pipe from waiting for its other end, O_NOCTTY keeps a
        // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
        // started processes.
        fd = ::open(QFile::encodeName(path).constData(),
                    flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
#endif

}  // namespace

std::unique_ptr<QFile> openPlainForAppend(const QString& path)
{
#ifdef Q_OS_UNIX
    int fd = openDescriptor(path, O_WRONLY | O_APPEND);
    if (fd < 0 && errno == ENOENT) {
        // Created here, so owner-only from its first byte; O_EXCL loses no race to a link.
        fd = openDescriptor(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, 0600);
        // Another process created the file between the two calls; it is then opened as it stands.
        if (fd < 0 && errno == EEXIST) {
            fd = openDescriptor(path, O_WRONLY | O_APPEND);
        }
    }
    if (fd < 0) {
        failed(path);
    }
    return adopt(fd, path, QIODevice::WriteOnly | QIODevice::Append);
#else
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw Error(QStringLiteral("The file \"%1\" cannot be opened: %2")
                        .arg(shown(path), file->errorString()));
    }
    return file;
#endif
}

std::unique_ptr<QFile> openPlainForRead(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = openDescriptor(path, O_RDONLY);
    if (fd < 0) {
        if (errno == ENOENT) {
            // A missing file is no error: callers get nullptr.
            return nullptr;
        }
        failed(path);
    }
    return adopt(fd, path, QIODevice::ReadOnly);
#else
    auto file = std::make_unique<QFile>(path);
    if (!file->exists()) {
        return nullptr;
    }
    if (!file->open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("The file \"%1\" cannot be opened: %2")
                        .arg(shown(path), file->errorString()));
    }
    return file;
#endif
}

}  // namespace zuvelo
