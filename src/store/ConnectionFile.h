#pragma once

#include <QLatin1StringView>
#include <QString>

namespace zuvelo {

// The host product's connection files in the program folder; the data-link file is read first.
inline constexpr QLatin1StringView kUdlFileName{"mssql.udl"};
inline constexpr QLatin1StringView kSdlFileName{"mssql.sdl"};

// The full path of mssql.udl, else of mssql.sdl, else empty. folder ends with a separator.
QString hostConnectionFile(const QString& folder);

// The connection string of a data-link file, or of its scrambled twin when sifrovane is set.
// Throws Error when the file cannot be read.
QString getconnectionstringfromudl(const QString& udlfile, bool sifrovane);

}  // namespace zuvelo
