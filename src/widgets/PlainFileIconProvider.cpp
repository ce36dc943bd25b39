/*
 * Answers the file dialog's icon and type questions from the QFileInfo alone. Folders get the
 * standard folder icon and "Folder"; everything else gets the generic file icon and a type found
 * from the name's extension.
 */
#include "widgets/PlainFileIconProvider.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace zuvelo {

QIcon PlainFileIconProvider::icon(const QFileInfo& info) const
{
    if (info.isDir()) {
        return icon(QAbstractFileIconProvider::Folder);
    }
    return icon(QAbstractFileIconProvider::File);
}

QString PlainFileIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir()) {
        return QStringLiteral("Folder");
    }
    // By the name only: MatchExtension never opens the file.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    if (!mime.isDefault()) {
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }
    // No known type: the upper-cased suffix ("report.xyz" gives "XYZ"), or "File" when there is
    // none.
    return info.suffix().isEmpty() ? QStringLiteral("File") : info.suffix().toUpper();
}

}  // namespace zuvelo
