/*
 * Keeps an INI-like text file of sections and key=value entries in memory. load reads the file and
 * parse rebuilds the section list. value, setValue, keys and eraseSection work on that list,
 * matching names without regard to case, and text and save write it back. Sections and entries
 * keep their first-seen order, and a later duplicate overwrites the earlier value in place, so a
 * load-then-save round trip drops comments, blank lines and duplicates.
 */
#include "history/LayoutFile.h"

#include "util/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>

namespace zuvelo {

LayoutFile::LayoutFile(QString path) : m_path(std::move(path)) {}

QString LayoutFile::defaultPath()
{
    return programFolder() + kGridLayoutFile;
}

void LayoutFile::load()
{
    // Cleared first, so a missing or unreadable file leaves an empty layout rather than the
    // previous contents.
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    QByteArray bytes = file.readAll();
    // The UTF-8 byte-order mark is stripped so that it does not end up in the first section's
    // name.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    parse(QString::fromUtf8(bytes));
}

bool LayoutFile::save() const
{
    // QSaveFile writes to a temporary file and replaces the target only on a successful commit, so
    // a failed write leaves the old file as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text().toUtf8());
    return file.commit();
}

void LayoutFile::parse(const QString& text)
{
    m_sections.clear();
    Section* current = nullptr;
    // Splitting on LF alone also handles CR LF files, because trimmed removes the trailing CR.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        // A repeated section header, in any letter case, continues the existing section instead of
        // opening a second one.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            current = find(name);
            if (current == nullptr) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Skips lines before any section, lines without "=", and lines starting with "=" (an empty
        // key). The value is everything after the first "=", so "a=b=c" gives key "a" and value
        // "b=c".
        if (current == nullptr || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        bool replaced = false;
        for (Entry& entry : current->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
                entry.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            current->entries.append(Entry{key, value});
        }
    }
}

QString LayoutFile::text() const
{
    QString out;
    for (const Section& section : m_sections) {
        // A blank line separates sections and none precedes the first, so an empty layout gives an
        // empty string.
        if (!out.isEmpty()) {
            out += QLatin1StringView("\r\n");
        }
        out += QLatin1Char('[') + section.name + QLatin1StringView("]\r\n");
        for (const Entry& entry : section.entries) {
            out += entry.key + QLatin1Char('=') + entry.value + QLatin1StringView("\r\n");
        }
    }
    return out;
}

std::optional<QString> LayoutFile::value(const QString& section, const QString& key) const
{
    if (const Section* found = find(section)) {
        for (const Entry& entry : found->entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

void LayoutFile::setValue(const QString& section, const QString& key, const QString& value)
{
    Section* found = find(section);
    if (found == nullptr) {
        // A new section keeps the caller's spelling; later lookups in any letter case still find
        // it.
        m_sections.append(Section{section, {}});
        found = &m_sections.last();
    }
    for (Entry& entry : found->entries) {
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
            entry.value = value;
            return;
        }
    }
    found->entries.append(Entry{key, value});
}

void LayoutFile::eraseSection(const QString& section)
{
    m_sections.removeIf([&section](const Section& each) {
        return each.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

QStringList LayoutFile::sections() const
{
    QStringList names;
    for (const Section& section : m_sections) {
        names.append(section.name);
    }
    return names;
}

QStringList LayoutFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* found = find(section)) {
        for (const Entry& entry : found->entries) {
            names.append(entry.key);
        }
    }
    return names;
}

std::optional<bool> LayoutFile::readBool(const QString& text)
{
    // For example, " yes " gives true, "0" false, "2" true and "maybe" nullopt.
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("TRUE") || word == QLatin1String("YES") ||
        word == QLatin1String("Y")) {
        return true;
    }
    if (word == QLatin1String("FALSE") || word == QLatin1String("NO") ||
        word == QLatin1String("N")) {
        return false;
    }
    bool ok = false;
    const int number = word.toInt(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

LayoutFile::Section* LayoutFile::find(const QString& section)
{
    for (Section& each : m_sections) {
        if (each.name.compare(section, Qt::CaseInsensitive) == 0) {
            return &each;
        }
    }
    return nullptr;
}

const LayoutFile::Section* LayoutFile::find(const QString& section) const
{
    // The const overload reuses the mutable search, which only reads the list.
    return const_cast<LayoutFile*>(this)->find(section);
}

}  // namespace zuvelo
