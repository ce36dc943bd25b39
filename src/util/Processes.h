#pragma once

#include <QString>

namespace zuvelo {

// True when a running process's executable matches the name: its file-name part or its whole
// path, ASCII letters compared without regard to case.
bool isprocessrunning(const QString& name);

// Asks every process that matches as in isprocessrunning to terminate. The result is that of
// the last attempt; false when nothing matched.
bool endprocesses(const QString& name);

}  // namespace zuvelo
