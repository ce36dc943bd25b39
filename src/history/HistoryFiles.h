#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace zuvelo {

// The name of a view file: the moment as a day count since 30 December 1899 with the day's
// fraction, in the general format with up to 15 digits and the regional decimal separator.
QString viewFileName(const QDateTime& moment);

// Writes a view file (UTF-8 with a byte-order mark, CR LF) into the folder under the moment's
// name and returns its path. The file is created anew: a file someone placed under that name is
// never written through, the name then gets a counter. Throws Error when it cannot be written.
QString writeViewFile(const QString& folder, const QDateTime& moment, const QStringList& lines);

// Writes an export (UTF-8 with a byte-order mark, every line ended by CR LF) line by line as
// `produce` hands them over; the file appears whole or not at all, replacing one of that name.
// Throws Error when it cannot be written, or what `produce` throws.
void writeExportFile(
    const QString& path,
    const std::function<void(const std::function<void(const QString&)>&)>& produce);

}  // namespace zuvelo
