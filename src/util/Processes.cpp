#include "util/Processes.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <QDir>
#include <QFile>

#include <sys/types.h>
#include <unistd.h>
#include <csignal>
#include <functional>
#endif

namespace zuvelo {

#ifdef Q_OS_LINUX
namespace {

QString asciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        if (ch >= u'a' && ch <= u'z') {
            ch = QChar(ch.unicode() - (u'a' - u'A'));
        }
    }
    return result;
}

QString exePath(const QString& pid)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
    if (length <= 0 || length >= target.size()) {
        return {};
    }
    target.truncate(length);
    // A program whose file was replaced or removed while it runs is still that program.
    static constexpr QByteArrayView kDeleted{" (deleted)"};
    if (target.endsWith(kDeleted)) {
        target.chop(kDeleted.size());
    }
    return QFile::decodeName(target);
}

QByteArray readProcFile(const QString& pid, const char* entry)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1StringView(entry)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isZombie(const QString& pid)
{
    // The state follows the command name in parentheses, which may itself hold ')'.
    const QByteArray stat = readProcFile(pid, "stat");
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.size() > close + 2 && stat.at(close + 2) == 'Z';
}

bool matches(const QString& pid, const QString& wanted)
{
    const QString path = exePath(pid);
    if (!path.isEmpty()) {
        const QString fileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        return asciiUpper(fileName) == wanted || asciiUpper(path) == wanted;
    }
    // Without access to the executable (another user's process) only the command name is left;
    // a process that has already ended but is not yet reaped has none worth matching.
    if (isZombie(pid)) {
        return false;
    }
    const QString comm = QString::fromLocal8Bit(readProcFile(pid, "comm")).trimmed();
    return !comm.isEmpty() && asciiUpper(comm) == wanted;
}

// Calls visit for every running process matching the name; stops early when it returns false.
void forEachMatch(const QString& name, const std::function<bool(pid_t)>& visit)
{
    const QString wanted = asciiUpper(name);
    if (wanted.isEmpty()) {
        return;
    }
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qlonglong pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0 || !matches(entry, wanted)) {
            continue;
        }
        if (!visit(static_cast<pid_t>(pid))) {
            return;
        }
    }
}

}  // namespace

bool isprocessrunning(const QString& name)
{
    bool found = false;
    forEachMatch(name, [&found](pid_t) {
        found = true;
        return false;
    });
    return found;
}

bool endprocesses(const QString& name)
{
    bool result = false;
    forEachMatch(name, [&result](pid_t pid) {
        result = ::kill(pid, SIGTERM) == 0;
        return true;
    });
    return result;
}

#else

// No process list on this platform yet: nothing is ever found running.
bool isprocessrunning(const QString&)
{
    return false;
}

bool endprocesses(const QString&)
{
    return false;
}

#endif

}  // namespace zuvelo
