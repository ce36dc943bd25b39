#pragma once

#include "util/IniSections.h"

#include <QString>
#include <QStringList>

namespace zuvelo {

// The settings text in memory: sections of keys and free lines, kept in the order read so that
// keys and sections the program does not know are written back where they stood.
class SettingsStore
{
public:
    void clear() { m_sections.clear(); }
    void loadLines(const QStringList& lines);
    QStringList lines() const;
    bool isEmpty() const { return m_sections.sections().isEmpty(); }

    bool contains(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& fallback = QString()) const;
    void setValue(const QString& section, const QString& key, const QString& value);

    // Booleans are read as integers, any non-zero value being true.
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    int readInt(const QString& section, const QString& key, int fallback) const;
    // Fractions use the regional decimal separator.
    double readDouble(const QString& section, const QString& key, double fallback) const;
    void writeBool(const QString& section, const QString& key, bool value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeDouble(const QString& section, const QString& key, double value);

private:
    IniSections m_sections;
};

}  // namespace zuvelo
