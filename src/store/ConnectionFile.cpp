#include "store/ConnectionFile.h"

#include "util/BoundedFile.h"
#include "util/Error.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace zuvelo {
namespace {

// A connection file is a few hundred bytes; anything far larger is not one, and reading it
// whole would only stall the start.
constexpr qint64 kMaxFileSize = 1024 * 1024;

QStringList readLines(const QString& path)
{
    const QString text = decodeText(readWholeFile(path, kMaxFileSize));
    // Line breaks as a Windows string list knows them; a final break ends the last line.
    static const QRegularExpression kBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(kBreak);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

}  // namespace

QString hostConnectionFile(const QString& folder, const QString& defaultsFolder)
{
    for (const QString& place : {folder, defaultsFolder}) {
        if (place.isEmpty()) {
            continue;
        }
        for (const QLatin1StringView name : {kUdlFileName, kSdlFileName}) {
            const QString path = place + name;
            if (QFileInfo(path).isFile()) {
                return path;
            }
        }
    }
    return {};
}

QString getconnectionstringfromudl(const QString& udlfile, bool sifrovane)
{
    const QStringList lines = readLines(udlfile);
    QString result;
    if (sifrovane) {
        for (const QString& line : lines) {
            result += line + QStringLiteral("\r\n");
        }
        return scrambletext(result, kScrambleKey, false);
    }
    for (const QString& line : lines) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('[')) &&
            !line.startsWith(QLatin1Char(';'))) {
            result += line;
        }
    }
    return result;
}

}  // namespace zuvelo
