/*
 * Splits the host's argument list into the launch options by position after trimming control
 * characters from each argument, while "showlogin" is matched inside any argument.
 */
#include "app/CommandLine.h"

#include "util/Trim.h"

namespace zuvelo {

CommandLine CommandLine::parse(const QStringList& arguments)
{
    QStringList args;
    for (const QString& argument : arguments) {
        args.append(trimControls(argument));
    }
    // Positions are 1-based: with two arguments, at(2) returns the second and at(3) returns an
    // empty string.
    const auto at = [&args](int position) {
        return position <= args.size() ? args.at(position - 1) : QString();
    };

    CommandLine result;
    for (const QString& argument : args) {
        // Matching is by substring, so an argument that only contains "showlogin" also sets it,
        // even at position 1.
        result.showLogin = result.showLogin || argument.contains(QLatin1String("showlogin"));
    }
    result.invisible = at(1) == QLatin1String("neviditelny");
    result.phone = at(2);
    result.text = at(3);
    result.name = at(4);
    result.onTop = at(5) == QLatin1String("ontop");
    return result;
}

}  // namespace zuvelo
