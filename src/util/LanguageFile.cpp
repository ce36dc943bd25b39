/*
 * Turns a language file into its display name, code, numbered lexicon texts and per-window texts.
 * load reads the file within kTextFileLimit, decodes it and hands it to parse with the file's base
 * name as the fallback name. parse checks the signature on the first line, then tracks the current
 * section while walking the remaining lines.
 */
#include "util/LanguageFile.h"

#include "util/BoundedFile.h"
#include "util/Error.h"
#include "util/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace zuvelo {

std::optional<LanguageFile> LanguageFile::load(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readWholeFile(path, kTextFileLimit);
    } catch (const Error&) {
        return std::nullopt;  // not a language file: not offered
    }
    // completeBaseName drops only the last suffix, so "cs.lng" is named "cs" and "cs.old.lng"
    // "cs.old" when [Info] gives no Name.
    return parse(decodeText(bytes), QFileInfo(path).completeBaseName());
}

std::optional<LanguageFile> LanguageFile::parse(const QString& text, const QString& fallbackName)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    if (lines.isEmpty() || lines.first().trimmed() != kSignature) {
        return std::nullopt;
    }

    LanguageFile file;
    QString section;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Lower-cased so [Lexicon] and [LEXICON] match, and window() finds a window whatever
            // case the caller uses.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" (-1) and lines with an empty key ("=text" gives 0).
        if (eq <= 0) {
            continue;
        }
        const QString key = line.left(eq).trimmed();
        // Not trimmed: the whole line was trimmed already, so only spaces right after "=" survive,
        // e.g. "3= Hi" stores " Hi".
        const QString value = line.mid(eq + 1);
        if (section == QLatin1String("info")) {
            if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
                file.m_name = value.trimmed();
            } else if (key.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0) {
                file.m_code = value.trimmed();
            }
        } else if (section == QLatin1String("lexicon")) {
            bool ok = false;
            const int entry = key.toInt(&ok);
            if (ok) {
                // A repeated entry number replaces the earlier text; keys that are no whole number
                // are dropped.
                file.m_lexicon.insert(entry, value);
            }
        } else if (!section.isEmpty()) {
            // Lines before the first section header are dropped; every other section is a window,
            // and a repeated key keeps its last text.
            file.m_windows[section].insert(key, value);
        }
    }
    if (file.m_name.isEmpty()) {
        file.m_name = fallbackName;
    }
    return file;
}

QHash<QString, QString> LanguageFile::window(const QString& windowName) const
{
    return m_windows.value(windowName.toLower());
}

}  // namespace zuvelo
