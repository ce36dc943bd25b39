#pragma once

#include "util/ExecutableNames.h"

#include <QLatin1StringView>
#include <QString>

namespace zuvelo {

// The history database of our own, an SQLite file in the program folder.
// The provider name by which a connection string means the local file.
inline constexpr QLatin1StringView kLocalProvider{"SQLite"};

QString localFilePath(const QString& folder);
QString localConnectionString(const QString& path);

// Creates an empty database file; returns an empty text on success, else the failure's text.
// A file already there is never touched.
QString createlocalfile(const QString& path);

}  // namespace zuvelo
