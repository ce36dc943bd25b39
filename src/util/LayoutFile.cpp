/*
 * Keeps a grid-layout file as ordered INI sections in an IniSections and writes it back. load
 * reads the file into sections through parse, callers read and change values, and save writes
 * text() through a QSaveFile. m_refused, set by load when a present file could not be read, stops
 * save from replacing that file until a later load succeeds.
 */
#include "util/LayoutFile.h"

#include "util/BoundedFile.h"
#include "util/Error.h"
#include "util/ProgramFolder.h"

#include <QFileInfo>
#include <QSaveFile>

namespace zuvelo {

LayoutFile::LayoutFile(QString path) : m_path(std::move(path)) {}

QString LayoutFile::defaultPath()
{
    return programFolder() + kGridLayoutFile;
}

void LayoutFile::load()
{
    // Both are reset so a reload carries over neither old sections nor an old refusal.
    m_sections.clear();
    m_refused = false;
    // A missing file stays unrefused, so save may create it.
    if (!QFileInfo::exists(m_path)) {
        return;
    }
    QByteArray bytes;
    try {
        bytes = readWholeFile(m_path, kTextFileLimit);
    } catch (const Error&) {
        m_refused = true;
        return;
    }
    // Drops a UTF-8 byte order mark, which would otherwise stand before the first "[" and keep
    // that header from being recognised.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
    }
    parse(QString::fromUtf8(bytes));
}

bool LayoutFile::save() const
{
    if (m_refused) {
        return false;  // what is there was not read, so it is not replaced
    }
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed save
    // leaves the old layout whole.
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
    // -1 until the first header: key lines before it are dropped.
    qsizetype current = -1;
    // Split on LF only; trimmed() removes the CR of each CR LF end.
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = m_sections.ensure(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (current < 0 || equals <= 0) {
            continue;
        }
        // Through setValue, so a key repeated in a section updates its first line instead of
        // adding a second.
        setValue(m_sections.sections()[current].name, line.left(equals).trimmed(),
                 line.mid(equals + 1).trimmed());
    }
}

QString LayoutFile::text() const
{
    QString out;
    for (const IniSections::Section& section : m_sections.sections()) {
        // A blank line separates sections: two sections give "[A]\r\nk=v\r\n\r\n[B]\r\n".
        if (!out.isEmpty()) {
            out += QLatin1StringView("\r\n");
        }
        out += QLatin1Char('[') + section.name + QLatin1StringView("]\r\n");
        for (const IniSections::Line& entry : section.lines) {
            out += entry.name + QLatin1Char('=') + entry.value + QLatin1StringView("\r\n");
        }
    }
    return out;
}

std::optional<QString> LayoutFile::value(const QString& section, const QString& key) const
{
    if (const IniSections::Line* line = m_sections.findKey(m_sections.find(section), key)) {
        return line->value;
    }
    return std::nullopt;
}

void LayoutFile::setValue(const QString& section, const QString& key, const QString& value)
{
    const qsizetype index = m_sections.ensure(section);
    if (IniSections::Line* line = m_sections.findKey(index, key)) {
        line->value = value;
        return;
    }
    // A new key goes to the end of its section, keeping the order of the file.
    m_sections.append(index, {key, value, true});
}

void LayoutFile::eraseSection(const QString& section)
{
    m_sections.erase(section);
}

QStringList LayoutFile::sections() const
{
    QStringList names;
    for (const IniSections::Section& section : m_sections.sections()) {
        names.append(section.name);
    }
    return names;
}

QStringList LayoutFile::keys(const QString& section) const
{
    QStringList names;
    const qsizetype index = m_sections.find(section);
    if (index >= 0) {
        for (const IniSections::Line& entry : m_sections.sections()[index].lines) {
            names.append(entry.name);
        }
    }
    return names;
}

std::optional<bool> LayoutFile::readBool(const QString& text)
{
    // Trimmed and upper-cased first, so " yes " reads true.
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
    // E.g. "2" and "-1" read true, "0" false, "maybe" nullopt.
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

}  // namespace zuvelo
