#include "util/SettingsFile.h"

#include "util/BoundedFile.h"
#include "util/Dm.h"
#include "util/Error.h"
#include "util/ExecutableNames.h"
#include "util/Scrambler.h"
#include "util/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

SettingsStore SettingsFile::read()
{
    SettingsStore store;
    m_readFailure.clear();
    if (QFileInfo::exists(path())) {
        try {
            // The key stream runs over the whole text, line breaks included.
            const QString text =
                joinLines(splitLines(decodeText(readWholeFile(path(), kTextFileLimit))));
            store.loadLines(splitLines(scrambletext(text, kScrambleKey, false)));
        } catch (const Error& error) {
            // The file stays as it is: the settings of this run are not written over it.
            m_readFailure = error.text();
        }
        return store;
    }
    QString plain = plainPath();
    if (!QFileInfo::exists(plain) && !m_defaultsFolder.isEmpty()) {
        plain = m_defaultsFolder + kPlainSettingsFile;
    }
    if (QFileInfo::exists(plain)) {
        try {
            store.loadLines(splitLines(decodeUtf8(readWholeFile(plain, kTextFileLimit))));
        } catch (const Error& error) {
            m_readFailure = error.text();
        }
    }
    return store;
}

void SettingsFile::write(const SettingsStore& store) const
{
    if (!m_readFailure.isEmpty() && QFileInfo::exists(path())) {
        return;
    }
    const QString text = scrambletext(joinLines(store.lines()), kScrambleKey, true);
    const QByteArray bytes = encodeLinesWithBom(splitLines(text));

    QSaveFile file(path());
    // The file holds the gateway password: the owner's alone, also when it was not before.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        throw Error(
            dmText(Txt::SettingsNotWritten) +
            QStringLiteral(" %1: %2").arg(QDir::toNativeSeparators(path()), file.errorString()));
    }
}

}  // namespace zuvelo
