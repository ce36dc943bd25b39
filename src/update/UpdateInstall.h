#pragma once

#include "update/Tnovaverze.h"
#include "update/UpdateService.h"

#include <QString>
#include <QStringList>

namespace zuvelo {

// The further files of an offer, in order. Empty names (an empty list, or one ending in ";")
// are skipped. Throws Error for a name that is no plain file name or names one of the
// program's own files (ownExecutable too, whatever the executable is called).
QStringList furtherFiles(const Tnovaverze& offer, const QString& ownExecutable = {});

// True when the executable's folder is not the one the program keeps its files in, or cannot be
// written: an install for the whole system, which its package manager updates.
bool installedSystemWide(const QString& executablePath, const QString& programFolder);

// Throws Error unless the downloaded executable at path carries the offered version and, when
// the offer names one, its SHA-256.
void verifyExecutable(const QString& path, const Tnovaverze& offer);

// Checks the further files' names, copies the running executable to "zuvelo.bak" beside it,
// downloads the new executable as the update's second copy, verifies it (a failing one is
// deleted) and then downloads each further file, all into the executable's folder. Throws Error
// with the failure's text; files already written stay.
void installUpdate(const UpdateService& service, const Tnovaverze& offer,
                   const QString& executablePath, const UpdateService::Progress& progress);

}  // namespace zuvelo
