#pragma once

#include <QString>

namespace zuvelo {

// Appends the line and CR LF to the file in UTF-8 without a byte-order mark, creating the file
// owner-only when missing. Throws NotPlainFile when something else than a plain file stands in
// its place, zuvelo::Error naming the file and the reason on any other failure.
void appendline(const QString& fileName, const QString& line);

// Copies the source over the destination (created or replaced) in blocks of 8,194 bytes. No
// events run meanwhile: a local copy of the executable takes a fraction of a second, and an
// event served in the middle could start what the copy is part of a second time. Throws
// zuvelo::Error naming the file and the reason on failure.
void copywholefile(const QString& source, const QString& destination);

// The user's temporary folder with a trailing '/'.
QString tempfolder();

}  // namespace zuvelo
