#include "util/SettingsFile.h"

#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace zuvelo {
namespace {

QStringList splitLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();  // the break after the last line starts no new one
    }
    return lines;
}

QString joinLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

}  // namespace

SettingsFile::SettingsFile(QString folder, QString defaultsFolder)
    : m_folder(std::move(folder)), m_defaultsFolder(std::move(defaultsFolder))
{}

QString SettingsFile::path() const
{
    return m_folder + kSettingsFile;
}

QString SettingsFile::plainPath() const
{
    return m_folder + kPlainSettingsFile;
}

SettingsStore SettingsFile::read() const
{
    SettingsStore store;
    QFile scrambled(path());
    if (scrambled.exists()) {
        if (scrambled.open(QIODevice::ReadOnly)) {
            // The key stream runs over the whole text, line breaks included.
            const QString text = joinLines(splitLines(decodeText(scrambled.readAll())));
            store.loadLines(splitLines(scrambletext(text, kScrambleKey, false)));
        }
        return store;
    }
    QFile plain(plainPath());
    if (!plain.exists() && !m_defaultsFolder.isEmpty()) {
        plain.setFileName(m_defaultsFolder + kPlainSettingsFile);
    }
    if (plain.open(QIODevice::ReadOnly)) {
        store.loadLines(splitLines(decodeUtf8(plain.readAll())));
    }
    return store;
}

void SettingsFile::write(const SettingsStore& store) const
{
    const QString text = scrambletext(joinLines(store.lines()), kScrambleKey, true);
    const QByteArray bytes = encodeLinesWithBom(splitLines(text));

    QSaveFile file(path());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(
            dmText(Txt::SettingsNotWritten) +
            QStringLiteral(" %1: %2").arg(QDir::toNativeSeparators(path()), file.errorString()));
    }
}

}  // namespace zuvelo
