#pragma once

#include "util/Error.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace zuvelo {

// What the program reads whole: a settings, layout or language file is a few kilobytes, so
// anything far larger is not one, and reading it would only stall or exhaust the program.
inline constexpr qint64 kTextFileLimit = 4 * 1024 * 1024;

// The whole content of a regular file of at most maxBytes. Throws Error naming the file when
// it cannot be opened, is no regular file (a device, a pipe, a folder) or is larger; a pipe
// in its place never blocks the call.
QByteArray readWholeFile(const QString& path, qint64 maxBytes);

// A file over the limit, found before anything of it was read.
class FileTooLarge final : public Error
{
public:
    using Error::Error;
};

// Called after each block with the bytes read so far and the file's size; false stops the read.
using ReadProgress = std::function<bool(qint64 done, qint64 size)>;

// As above, for files large enough that the reader shows progress or lets the user stop it;
// nothing when progress stopped the read.
std::optional<QByteArray> readWholeFile(const QString& path, qint64 maxBytes,
                                        const ReadProgress& progress);

}  // namespace zuvelo
