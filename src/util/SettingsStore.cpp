#include "util/SettingsStore.h"

#include "util/Regional.h"

namespace zuvelo {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

void SettingsStore::loadLines(const QStringList& lines)
{
    m_sections.clear();
    Section* current = nullptr;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        if (current == nullptr) {
            continue;  // lines before the first section have no place to go
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            current->lines.append({line, QString(), false});
        } else {
            current->lines.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), true});
        }
    }
}

QStringList SettingsStore::lines() const
{
    QStringList out;
    for (const Section& section : m_sections) {
        out.append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        for (const Line& line : section.lines) {
            out.append(line.isKey ? line.name + QLatin1Char('=') + line.value : line.name);
        }
        out.append(QString());
    }
    return out;
}

const SettingsStore::Line* SettingsStore::findKey(const QString& section, const QString& key) const
{
    for (const Section& s : m_sections) {
        if (!sameName(s.name, section)) {
            continue;
        }
        for (const Line& line : s.lines) {
            if (line.isKey && sameName(line.name, key)) {
                return &line;
            }
        }
        return nullptr;
    }
    return nullptr;
}

SettingsStore::Section& SettingsStore::sectionFor(const QString& name)
{
    for (Section& s : m_sections) {
        if (sameName(s.name, name)) {
            return s;
        }
    }
    m_sections.append({name, {}});
    return m_sections.last();
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return findKey(section, key) != nullptr;
}

QString SettingsStore::value(const QString& section, const QString& key,
                             const QString& fallback) const
{
    const Line* line = findKey(section, key);
    return line ? line->value : fallback;
}

void SettingsStore::setValue(const QString& section, const QString& key, const QString& value)
{
    Section& s = sectionFor(section);
    for (Line& line : s.lines) {
        if (line.isKey && sameName(line.name, key)) {
            line.value = value;
            return;
        }
    }
    s.lines.append({key, value, true});
}

int SettingsStore::readInt(const QString& section, const QString& key, int fallback) const
{
    bool ok = false;
    const int result = value(section, key).toInt(&ok, 10);
    return ok ? result : fallback;
}

bool SettingsStore::readBool(const QString& section, const QString& key, bool fallback) const
{
    bool ok = false;
    const int result = value(section, key).toInt(&ok, 10);
    return ok ? result != 0 : fallback;
}

double SettingsStore::readDouble(const QString& section, const QString& key, double fallback) const
{
    return parseRegionalNumber(value(section, key)).value_or(fallback);
}

void SettingsStore::writeBool(const QString& section, const QString& key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::writeInt(const QString& section, const QString& key, int value)
{
    setValue(section, key, QString::number(value));
}

void SettingsStore::writeDouble(const QString& section, const QString& key, double value)
{
    setValue(section, key, regionalNumber(value));
}

}  // namespace zuvelo
