#pragma once

#include <QString>

namespace zuvelo {

// The folder every kept file lives in, with a trailing separator: the executable's folder, or
// the per-user data folder when that one cannot be written (a system-wide install).
QString programFolder();

// Tests point the program at a temporary folder; an empty path returns to the real one.
void setProgramFolder(const QString& folder);

// The executable's folder when the kept files live in the per-user folder instead (a system-wide
// install): its zuvelo.ini and the host's connection files are an administrator's defaults,
// read when the per-user folder has none. Empty otherwise; with a trailing separator.
QString defaultsFolder();
void setDefaultsFolder(const QString& folder);

// Where the language files are: "lng" beside the executable, or in an install's data folder
// (<prefix>/share/zuvelo/lng for <prefix>/bin) when there is none beside it.
QString languageFolder(const QString& executableFolder);

}  // namespace zuvelo
