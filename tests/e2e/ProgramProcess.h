#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <csignal>

namespace zuvelo::test {

// Whether the process has a handler of its own for `signal` (the kernel's caught-signals mask).
inline bool catchesSignal(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && ((mask >> (signal - 1)) & 1U) != 0;
        }
    }
    return false;
}

// Waits until the started program is up. It takes SIGTERM as an orderly end only once its
// start-up is done; a SIGTERM before that kills it. False when it ended first or the time ran
// out.
inline bool waitUntilUp(QProcess& process, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (catchesSignal(process.processId(), SIGTERM)) {
            return true;
        }
        if (process.waitForFinished(10)) {
            return false;
        }
    }
    return false;
}

}  // namespace zuvelo::test
