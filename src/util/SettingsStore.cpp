/*
 * Turns INI-style lines into sections of keyed and free lines, and back into lines in the same
 * order. The typed read and write helpers sit on value and setValue. Integers and booleans are
 * plain decimal text; doubles follow the regional format. A missing or unparsable value reads as
 * the caller's fallback.
 */
#include "util/SettingsStore.h"

#include "util/Regional.h"

namespace zuvelo {
void SettingsStore::loadLines(const QStringList& lines)
{
    // Loading replaces everything held before.
    m_sections.clear();
    qsizetype current = -1;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Blank lines and ';' comments are not stored, so lines() does not write them back.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The header's name is trimmed, so "[ Main ]" and "[Main]" give the same name.
            current = m_sections.ensure(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (current < 0) {
            continue;  // lines before the first section have no place to go
        }
        // The split is at the first '=', so "a=b=c" gives key "a" and value "b=c". A line with no
        // '=' is kept as a free line and written back as it stands.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            m_sections.append(current, {line, QString(), false});
        } else {
            m_sections.append(current, {line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
        }
    }
}

QStringList SettingsStore::lines() const
{
    QStringList out;
    for (const IniSections::Section& section : m_sections.sections()) {
        // Output is normalised: every section is followed by an empty line, and "x = 1" comes back
        // as "x=1".
        out.append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        for (const IniSections::Line& line : section.lines) {
            out.append(line.isKey ? line.name + QLatin1Char('=') + line.value : line.name);
        }
        out.append(QString());
    }
    return out;
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return m_sections.findKey(m_sections.find(section), key) != nullptr;
}

QString SettingsStore::value(const QString& section, const QString& key,
                             const QString& fallback) const
{
    const IniSections::Line* line = m_sections.findKey(m_sections.find(section), key);
    return line ? line->value : fallback;
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    // setValue creates a missing section and appends a missing key at the section's end; an
    // existing key keeps its place.
    const qsizetype index = m_sections.ensure(section);
    if (IniSections::Line* line = m_sections.findKey(index, key)) {
        line->value = value;
        return;
    }
    m_sections.append(index, {key, value, true});
}

int SettingsStore::readInt(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    // Base 10 only: "12" gives 12, while "0x1A", "", a fraction or a value out of int range give
    // the fallback.
    const int result = value(section, key).toInt(&ok, 10);
    return ok ? result : fallback;
}

bool SettingsStore::readBool(const QString& section, const QString& key, bool fallback) const
{
    bool ok = false;
    // "2" reads as true, but "true" is not a number and gives the fallback.
    const int result = value(section, key).toInt(&ok, 10);
    return ok ? result != 0 : fallback;
}

double SettingsStore::readDouble(const QString& section, const QString& key, double fallback) const
{
    // parseRegionalNumber rejects group separators and non-finite values, so under a decimal-comma
    // locale "1,5" reads as 1.5.
    return parseRegionalNumber(value(section, key)).value_or(fallback);
}

void SettingsStore::writeBool(const QString& section, const QString& key, bool value)
{
    // Writes "1" or "0", which readBool parses back.
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::writeInt(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void SettingsStore::writeDouble(const QString& section, const QString& key, double value)
{
    // regionalNumber keeps 15 significant digits, so a value read back can differ in its last
    // digits.
    setValue(section, key, regionalNumber(value));
}

}  // namespace zuvelo
