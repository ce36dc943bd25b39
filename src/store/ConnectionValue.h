#pragma once

#include <QString>

namespace zuvelo {

// One value of a "key=value;..." connection string, read from position `i` (just after "=");
// `i` ends after the value's ";". A value opened by `open` runs to `close`, where a doubled
// `close` stands for itself; anything else runs to the next ";" and is trimmed.
QString readConnectionValue(const QString& text, qsizetype& i, QChar open, QChar close);

}  // namespace zuvelo
