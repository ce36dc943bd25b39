#pragma once

#include <QString>

namespace zuvelo {

// What the update service offers.
struct Tnovaverze
{
    QString verzezuvelo;  // the offered version; empty when the check failed
    QString soubory;      // the update's further files, separated by ";"
    QString popis;        // the description; after a failed fetch, the error's text
    QString sha256;       // the new executable's SHA-256 in hex; empty when not given
};

}  // namespace zuvelo
