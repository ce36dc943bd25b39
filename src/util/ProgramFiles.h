#pragma once

#include <QString>

namespace zuvelo {

// True for the name of a file the program keeps beside itself (history and its companions,
// settings, journal, logs, layout, connection files, the language folder, executables, the
// update's copies), compared without regard to case as a Windows folder would.
bool isProgramFileName(const QString& name);

// True when the path names one of those files in the program folder or the executable's
// folder, through whatever links or spelling. Only the store may open the history file: a
// second descriptor on it that is closed again drops the process's locks.
bool isProgramFile(const QString& path);

}  // namespace zuvelo
