/*
 * Free functions that inspect and rewrite connection strings as plain text. They find the user id
 * and password entries, spot Windows or LocalDB authentication, drop quotes for SQLNCLI, and
 * decide whether a login prompt or a database-selection step is needed. Most checks are
 * case-insensitive substring searches on the whole string; only namesCatalog goes through
 * OleDbString. adocon1Login builds on getusrpwfromconstr to swap in or append the entered
 * credentials.
 */
#include "store/ConnectionString.h"

#include "store/OleDbString.h"

#include <QStringList>

namespace zuvelo {

Tjmenoaheslo getusrpwfromconstr(const QString& constr)
{
    Tjmenoaheslo result;
    const QStringList pieces = constr.split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        const QString lower = piece.toLower();
        if (!lower.contains(QLatin1Char('='))) {
            continue;
        }
        // The value after the first '=', lower-cased with the rest of the piece; "User ID=Admin "
        // gives "admin".
        const QString second = lower.split(QLatin1Char('=')).at(1).trimmed();
        // A substring test on the whole piece, so any key containing "password" matches.
        if (lower.contains(QLatin1String("password"))) {
            result.heslo = second;
            result.jetamheslo = true;
        }
        if (lower.contains(QLatin1String("user id"))) {
            result.jmeno = second;
            result.jetamjmeno = true;
        }
    }
    return result;
}

bool istrustedcon(const QString& constr)
{
    const QString lower = constr.toLower();
    return lower.contains(QLatin1String("integrated security=true")) ||
           lower.contains(QLatin1String("integrated security=sspi")) ||
           lower.contains(QLatin1String("trusted_connection=yes"));
}

bool islocaldb(const QString& constr)
{
    // Found as a substring, so it matches "data source=(localdb)" in any letter case.
    return constr.toLower().contains(QLatin1String("ource=(localdb)"));
}

QString repairSqlncliQuotes(const QString& constr)
{
    if (constr.contains(QLatin1String("SQLNCLI")) && constr.contains(QLatin1Char('"'))) {
        // Removes every quote in the string, not only those around values.
        return QString(constr).remove(QLatin1Char('"'));
    }
    return constr;
}

bool namesCatalog(const QString& constr)
{
    // Checked on the provider's own rendering of the string, where an empty catalog shows as
    // catalog="" or catalog=;.
    const QString reported = OleDbString::parse(constr).toString().toLower();
    return reported.contains(QLatin1String("catalog")) &&
           !reported.contains(QLatin1String("catalog=\"\"")) &&
           !reported.contains(QLatin1String("catalog=;"));
}

bool loginNeeded(const QString& constr, bool showlogin)
{
    // Example: "User ID=a;Password=b" with showlogin false needs no login; "User ID=a" alone needs
    // one unless it is trusted or LocalDB.
    return showlogin ||
           (!getusrpwfromconstr(constr).jetamheslo && !islocaldb(constr) && !istrustedcon(constr));
}

QString adocon1Login(const QString& constr, bool loginPrompt, const QString& username,
                     const QString& password)
{
    if (!loginPrompt) {
        return constr;
    }
    const Tjmenoaheslo found = getusrpwfromconstr(constr);
    QString result = constr;
    if (found.jetamheslo) {
        // found.heslo is lower-cased, so only the case-insensitive match lets this find the
        // original text.
        result.replace(QStringLiteral("Password=") + found.heslo,
                       QStringLiteral("Password=") + password, Qt::CaseInsensitive);
    }
    if (found.jetamjmeno) {
        result.replace(QStringLiteral("User ID=") + found.jmeno,
                       QStringLiteral("User ID=") + username, Qt::CaseInsensitive);
    } else {
        // A missing entry is appended after a ';'.
        result += QStringLiteral(";User ID=") + username;
    }
    if (!found.jetamheslo) {
        result += QStringLiteral(";Password=") + password;
    }
    return result;
}

bool workerNeedsUseVarnok(const QString& constr)
{
    const QString lower = constr.toLower();
    // Also true when "catalog" appears only with an empty quoted value.
    return !lower.contains(QLatin1String("catalog")) ||
           lower.contains(QLatin1String("catalog=\"\""));
}

}  // namespace zuvelo
