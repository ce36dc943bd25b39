#pragma once

#include "util/SettingsStore.h"

#include <QString>

namespace zuvelo {

// The settings file "zuvelo" in a folder: scrambled text, UTF-8 with a byte-order mark, CR LF.
// The plain "zuvelo.ini" is read only when "zuvelo" is missing, and never written; without one
// in the folder, the defaults folder's is read.
class SettingsFile
{
public:
    explicit SettingsFile(QString folder, QString defaultsFolder = {});

    SettingsStore read() const;
    // Replaces the file atomically; throws Error with the failure's text.
    void write(const SettingsStore& store) const;

    QString path() const;
    QString plainPath() const;

private:
    QString m_folder;
    QString m_defaultsFolder;
};

}  // namespace zuvelo
