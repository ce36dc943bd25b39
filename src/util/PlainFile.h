#pragma once

#include "util/Error.h"

#include <QFile>
#include <memory>

namespace zuvelo {

// The program's own logs and journal are plain files in its folder. Whatever else stands in
// their place (a symbolic link, a pipe, a device, a file with a second name) is refused with
// this error rather than written through or waited on.
class NotPlainFile final : public Error
{
public:
    using Error::Error;
};

// Opens the file for appending, creating it owner-only when missing; a file that exists keeps
// its mode. Throws NotPlainFile for anything but a plain file, Error for any other failure;
// both name the file.
std::unique_ptr<QFile> openPlainForAppend(const QString& path);

// Opens an existing plain file for reading; nullptr when there is none. Throws like
// openPlainForAppend.
std::unique_ptr<QFile> openPlainForRead(const QString& path);

}  // namespace zuvelo
