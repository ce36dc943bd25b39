/*
 * Launches a file through the handler set by setLaunchHandler when there is one, otherwise as a
 * detached process or through the desktop's opener.
 */
#include "util/Launch.h"

#include <QFileInfo>
#include <QProcess>

#include <mutex>

namespace zuvelo {
namespace {

std::mutex g_handlerMutex;
LaunchHandler g_handler;

void openWithDesktop(const QString& path, const QString& folder)
{
#if defined(Q_OS_WIN)
    // The empty argument fills the title slot of start, which would otherwise take a quoted path
    // as the window title.
    QProcess::startDetached(QStringLiteral("cmd.exe"),
                            {QStringLiteral("/c"), QStringLiteral("start"), QString(), path},
                            folder);
#elif defined(Q_OS_MACOS)
    QProcess::startDetached(QStringLiteral("open"), {path}, folder);
#else
    QProcess::startDetached(QStringLiteral("xdg-open"), {path}, folder);
#endif
}

}  // namespace

void launchfile(const QString& path, const QString& parameters, const QString& folder)
{
    // The handler is copied under the lock and called after it is released, so a handler may
    // itself call setLaunchHandler without deadlocking on the mutex.
    LaunchHandler handler;
    {
        const std::lock_guard lock(g_handlerMutex);
        handler = g_handler;
    }
    if (handler) {
        handler(path, parameters, folder);
        return;
    }
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable()) {
        QProcess::startDetached(path, QProcess::splitCommand(parameters), folder);
    } else {
        openWithDesktop(path, folder);
    }
}

void setLaunchHandler(LaunchHandler handler)
{
    const std::lock_guard lock(g_handlerMutex);
    g_handler = std::move(handler);
}

}  // namespace zuvelo
