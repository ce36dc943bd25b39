#pragma once

#include <QString>

#include <string_view>

namespace zuvelo {

// Our executables carry their version as the bytes of this prefix, four decimal numbers of
// 0..65535 separated by '.', and a NUL byte, e.g. "ZUVELO-VERSION-MARKER:3.1.5.12\0".
inline constexpr std::string_view kVersionMarkerPrefix{"ZUVELO-VERSION-MARKER:"};

// versiontext reads files in chunks of this size; a marker may straddle two of them.
inline constexpr qint64 kVersionScanChunk = 64 * 1024;

// The version of the executable at path as "%d.%02d.%02d.%02d" (3.01.05.12 for 3.1.5.12);
// empty when the file carries no version marker or cannot be read.
QString versiontext(const QString& path);

// The running program's version in the same format. Calling it keeps the marker in the
// executable.
QString ownVersion();

}  // namespace zuvelo
