#pragma once

#include <QString>

namespace zuvelo {

// The user id and password entries found in a connection string, both in lower case.
struct Tjmenoaheslo
{
    QString jmeno;
    QString heslo;
    bool jetamjmeno = false;
    bool jetamheslo = false;
};

}  // namespace zuvelo
