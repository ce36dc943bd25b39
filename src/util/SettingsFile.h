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

    // A file that cannot be read (no regular file, too large, no access) reads as empty; its
    // failure is kept for a box, and write() then leaves the file as it is.
    SettingsStore read();
    QString readFailure() const { return m_readFailure; }
    // Replaces the file atomically, readable by its owner only; throws Error with the failure's
    // text.
    void write(const SettingsStore& store) const;

    QString path() const;
    QString plainPath() const;

private:
    QString m_folder;
    QString m_defaultsFolder;
    QString m_readFailure;
};

}  // namespace zuvelo
