#pragma once

#include <QAbstractFileIconProvider>

namespace zuvelo {

// Icons and type names from the directory entry alone. The toolkit's providers guess a file's
// type by reading its first bytes; a dialog that opens and closes the history file that way
// drops every POSIX lock the process holds on it, and another process may then checkpoint and
// delete the write-ahead log under the program's feet.
class PlainFileIconProvider final : public QAbstractFileIconProvider
{
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

}  // namespace zuvelo
