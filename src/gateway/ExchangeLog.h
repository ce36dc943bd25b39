#pragma once

#include <QDateTime>
#include <QString>

namespace zuvelo {

// Appends one entry to the exchange log "zuvelo.log" in the program folder: the local date and
// time `when`, CR LF, the text, CR LF. Throws Error when the file cannot be written; anything
// but a plain file in its place is left alone with one line on standard error.
void appendExchangeLog(const QDateTime& when, const QString& text);

}  // namespace zuvelo
