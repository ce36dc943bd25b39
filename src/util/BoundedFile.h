#pragma once

#include <QByteArray>
#include <QString>

namespace zuvelo {

// What the program reads whole: a settings, layout or language file is a few kilobytes, so
// anything far larger is not one, and reading it would only stall or exhaust the program.
inline constexpr qint64 kTextFileLimit = 4 * 1024 * 1024;

// The whole content of a regular file of at most maxBytes. Throws Error naming the file when
// it cannot be opened, is no regular file (a device, a pipe, a folder) or is larger; a pipe
// in its place never blocks the call.
QByteArray readWholeFile(const QString& path, qint64 maxBytes);

}  // namespace zuvelo
