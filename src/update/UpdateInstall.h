#pragma once

#include "update/Tnovaverze.h"
#include "update/UpdateService.h"

#include <QString>
#include <QStringList>

namespace zuvelo {

// The further files of an offer, in order. Empty names (an empty list, or one ending in ";")
// are skipped. Throws Error for a name that would be written outside the program's folder.
QStringList furtherFiles(const Tnovaverze& offer);

// True when the executable's folder is not the one the program keeps its files in, or cannot be
// written: an install for the whole system, which its package manager updates.
bool installedSystemWide(const QString& executablePath, const QString& programFolder);

// Copies the running executable to "zuvelo.bak" beside it, downloads the new executable as the
// update's second copy and then each further file, all into the executable's folder. Throws
// Error with the failure's text; files already written stay.
void installUpdate(const UpdateService& service, const Tnovaverze& offer,
                   const QString& executablePath, const UpdateService::Progress& progress);

}  // namespace zuvelo
