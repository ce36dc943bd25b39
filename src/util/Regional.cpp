#include "util/Regional.h"

#include <QLocale>
#include <cmath>

namespace zuvelo {

QString regionalNumber(double value)
{
    // Exports show numbers for every row: the locale with its options is made once for each
    // default locale.
    thread_local QLocale source = QLocale::c();
    thread_local QLocale locale = QLocale::c();
    thread_local bool made = false;
    if (const QLocale current; !made || current != source) {
        source = current;
        locale = current;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        made = true;
    }
    return locale.toString(value, 'g', 15);
}

std::optional<double> parseRegionalNumber(const QString& text)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

}  // namespace zuvelo
