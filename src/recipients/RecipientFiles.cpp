#include "recipients/RecipientFiles.h"

#include "recipients/RecipientItem.h"
#include "util/BoundedFile.h"
#include "util/Error.h"
#include "util/PhoneNumber.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>

namespace zuvelo {
namespace {

// A list of a million recipients stays far below this; anything larger is no list file.
constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

QString failure(const QString& path, const QString& reason)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

}  // namespace

QByteArray encodeRecipientText(const QStringList& texts)
{
    return encodeLinesWithBom(texts);
}

QStringList decodeRecipientText(const QByteArray& bytes)
{
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = decodeText(bytes).split(kBreak);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the break after the last line ends it, it starts none
    }
    return lines;
}

bool importedChecked(const QString& line)
{
    return platnecislo(extractphone(line));
}

QByteArray readListFile(const QString& path)
{
    return readWholeFile(path, kMaxFileBytes);
}

void writeListFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(failure(path, file.errorString()));
    }
}

}  // namespace zuvelo
