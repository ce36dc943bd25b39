#pragma once

#include "store/Tjmenoaheslo.h"

#include <QString>

namespace zuvelo {

// The user id and password entries of a connection string. Any entry naming a password
// counts, a database password of a provider too; a later entry overrides an earlier one.
Tjmenoaheslo getusrpwfromconstr(const QString& constr);

// Windows authentication.
bool istrustedcon(const QString& constr);
// The data source is a LocalDB instance.
bool islocaldb(const QString& constr);

// The SQLNCLI providers take quotes around values literally, so they go; other providers keep
// them.
QString repairSqlncliQuotes(const QString& constr);

// Whether the string names a database to work in, checked on the string as the provider
// reports it back (an empty value then reads "").
bool namesCatalog(const QString& constr);

// A login is asked for when it was requested, or when the string holds no password and the
// server does not authenticate the Windows user itself.
bool loginNeeded(const QString& constr, bool showlogin);

// Brings the connection string in line with what was entered in the login dialog; with the
// prompt off it returns the string unchanged.
QString adocon1Login(const QString& constr, bool loginPrompt, const QString& username,
                     const QString& password);

// A worker on the host database must select it itself when its string names none.
bool workerNeedsUseVarnok(const QString& constr);

}  // namespace zuvelo
