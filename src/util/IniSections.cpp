/*
 * Keeps the sections as an ordered list beside case-folded indexes: one from section name to list
 * position, and per section one from key to the line of its first occurrence. ensure and append
 * add only at the ends, so existing positions stay valid; erase removes a section with its key
 * index and rebuilds the section index, since every later section moves down one place.
 */
#include "util/IniSections.h"

namespace zuvelo {

void IniSections::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndex.clear();
}

qsizetype IniSections::find(const QString& section) const
{
    return m_sectionIndex.value(folded(section), -1);
}

qsizetype IniSections::ensure(const QString& section)
{
    const QString key = folded(section);
    const auto found = m_sectionIndex.constFind(key);
    if (found != m_sectionIndex.constEnd()) {
        return *found;
    }
    // The section keeps its name in the case first seen; only the index holds it folded.
    m_sections.append(Section{section, {}});
    m_keyIndex.append(QHash<QString, qsizetype>());
    m_sectionIndex.insert(key, m_sections.size() - 1);
    return m_sections.size() - 1;
}

void IniSections::erase(const QString& section)
{
    const qsizetype index = find(section);
    if (index < 0) {
        return;
    }
    m_sections.removeAt(index);
    m_keyIndex.removeAt(index);
    reindex();
}

const IniSections::Line* IniSections::findKey(qsizetype section, const QString& key) const
{
    // An index out of range, including -1 from find, yields nullptr rather than failing.
    if (section < 0 || section >= m_sections.size()) {
        return nullptr;
    }
    const qsizetype line = m_keyIndex[section].value(folded(key), -1);
    return line < 0 ? nullptr : &m_sections[section].lines[line];
}

IniSections::Line* IniSections::findKey(qsizetype section, const QString& key)
{
    return const_cast<Line*>(std::as_const(*this).findKey(section, key));
}

void IniSections::append(qsizetype section, Line line)
{
    // No range check here: section must be a valid index, as ensure returns.
    QList<Line>& lines = m_sections[section].lines;
    if (line.isKey) {
        QHash<QString, qsizetype>& keys = m_keyIndex[section];
        const QString name = folded(line.name);
        if (!keys.contains(name)) {
            keys.insert(name, lines.size());  // the first of equal keys is the one read
        }
    }
    lines.append(std::move(line));
}

void IniSections::reindex()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        m_sectionIndex.insert(folded(m_sections[i].name), i);
    }
}

}  // namespace zuvelo
