#pragma once

#include <QString>

namespace zuvelo {

// Appends the line and CR LF to the file in UTF-8 without a byte-order mark, creating the file
// owner-only when missing. Throws NotPlainFile when something else than a plain file stands in
// its place, zuvelo::Error naming the file and the reason on any other failure.
void appendline(const QString& fileName, const QString& line);

// Copies the source over the destination (created or replaced) in blocks of 8,194 bytes and
// lets pending events run after each block, so the window stays responsive while the running
// executable is copied. Throws zuvelo::Error naming the file and the reason on failure.
void copywholefile(const QString& source, const QString& destination);

// The user's temporary folder with a trailing '/'.
QString tempfolder();

}  // namespace zuvelo
