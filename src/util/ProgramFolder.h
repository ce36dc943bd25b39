#pragma once

#include <QString>

namespace zuvelo {

// The folder every kept file lives in, with a trailing separator: the executable's folder, or
// the per-user data folder when that one cannot be written (a system-wide install).
QString programFolder();

// Tests point the program at a temporary folder; an empty path returns to the real one.
void setProgramFolder(const QString& folder);

}  // namespace zuvelo
