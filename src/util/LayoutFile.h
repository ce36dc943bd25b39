#pragma once

#include "util/ExecutableNames.h"
#include "util/IniSections.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <optional>

namespace zuvelo {

// The grid-layout file: plain INI text with CR LF line ends, sections in the order they first
// appeared. Section names are taken verbatim, backslashes included ("Form1\TForm1outgoinggrid"),
// which is why this is not QSettings. Section and key names match without regard to case.
// Several windows share the file: each replaces its own sections and keeps the others'.
class LayoutFile final
{
public:
    explicit LayoutFile(QString path);

    // The file in the program folder.
    static QString defaultPath();

    const QString& path() const { return m_path; }

    // A missing or unreadable file reads as empty; one that is no regular file or too large to
    // be a layout file also reads as empty, and is then never written over.
    void load();
    // Replaces the file at once; false when it cannot be written.
    bool save() const;

    void parse(const QString& text);
    QString text() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    void eraseSection(const QString& section);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // "TRUE", "YES", "Y" and "FALSE", "NO", "N" in any letter case, or a number (non-zero true).
    static std::optional<bool> readBool(const QString& text);

private:
    QString m_path;
    IniSections m_sections;
    bool m_refused = false;
};

}  // namespace zuvelo
