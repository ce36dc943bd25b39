#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace zuvelo {

// INI text in memory: sections in the order they first appeared, each with its lines in order.
// Section and key names match without regard to case, through hash indexes, so that reading
// and looking up stay linear however many sections and keys a file holds.
class IniSections final
{
public:
    struct Line
    {
        QString name;
        QString value;
        bool isKey = false;  // false: a line without "=", kept as it was
    };
    struct Section
    {
        QString name;
        QList<Line> lines;
    };

    void clear();
    const QList<Section>& sections() const { return m_sections; }

    // The index of the section, or -1.
    qsizetype find(const QString& section) const;
    // The index of the section, appended when missing.
    qsizetype ensure(const QString& section);
    void erase(const QString& section);

    // The first line with the key in the section, or nullptr.
    const Line* findKey(qsizetype section, const QString& key) const;
    Line* findKey(qsizetype section, const QString& key);
    void append(qsizetype section, Line line);

private:
    static QString folded(const QString& name) { return name.toCaseFolded(); }
    void reindex();

    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;
    QList<QHash<QString, qsizetype>> m_keyIndex;  // per section: key -> first line
};

}  // namespace zuvelo
