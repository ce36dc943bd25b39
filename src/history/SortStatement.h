#pragma once

#include <QString>

namespace zuvelo {

// The statement a history grid opens after a click on the title of the column `field`: the
// lower-case statement cut back to its "order by", then the field and the new direction. The
// direction toggles on every click whichever column was clicked: "desc" after an ordering that
// ends in "asc", "asc" after anything else (also a statement with no ordering yet).
QString titleClickStatement(const QString& statement, const QString& field);

}  // namespace zuvelo
