#pragma once

#include "util/ExecutableNames.h"

#include <QLatin1StringView>
#include <QString>

namespace zuvelo {

// The host product's connection files in the program folder; the data-link file is read first.

// The full path of mssql.udl, else of mssql.sdl, in the folder, else in the defaults folder (a
// system-wide install's), else empty. Folders end with a separator; the defaults may be empty.
QString hostConnectionFile(const QString& folder, const QString& defaultsFolder = {});

// The connection string of a data-link file, or of its scrambled twin when sifrovane is set.
// Throws Error when the file cannot be read.
QString getconnectionstringfromudl(const QString& udlfile, bool sifrovane);

}  // namespace zuvelo
